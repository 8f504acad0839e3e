/*
 * Turns scattered crossings into polylines. Crossings near each other are first linked into a
 * graph; then, from each crossing still alive in index order, two shortest-path searches find the
 * two ends of a long path. That path becomes a polyline and is removed together with its direct
 * neighbours, and the search repeats until the starting crossing is gone. Groups whose path is too
 * short are removed without output.
 */
#include "guides/detail/traceCrossings.h"

#include "guides/SampleGrid.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace velloran::detail {

namespace {

// Crossings linked to each other within the larger of their link radii, as sorted lists.
struct CrossingLinks {
    // The neighbours of k lie from offsets[k] up to offsets[k + 1] in the shared array, so an
    // unlinked crossing has two equal offsets.
    std::vector<uint64_t> offsets; // crossings + 1
    std::vector<uint32_t> neighbours;

    const uint32_t* begin(std::size_t k) const { return neighbours.data() + offsets[k]; }
    const uint32_t* end(std::size_t k) const { return neighbours.data() + offsets[k + 1]; }
};

// Visits every neighbourhood twice, first to count and then to fill, so that each parallel task
// writes only its own slots. Needs at least one position and a radius for each.
CrossingLinks linkCrossings(const std::vector<Vec3f>& positions, const std::vector<float>& radii,
                            const Vec3f& lo, const Vec3f& hi) {
    const float maxRadius = *std::max_element(radii.begin(), radii.end());
    const SampleGrid grid(positions, lo, hi, maxRadius);
    const std::size_t count = positions.size();
    const auto forEachNeighbour = [&](std::size_t f, const auto& visit) {
        grid.forEachNear(positions[f], [&](uint64_t e) {
            // Taking the larger radius makes links mutual: with radii 1 and 3, crossings 2 apart
            // list each other. The tracing relies on this to get back to where it started.
            const float reach = std::max(radii[e], radii[f]);
            if (e != f && lengthSquared(positions[e] - positions[f]) <= reach * reach)
                visit(static_cast<uint32_t>(e));
        });
    };
    CrossingLinks links;
    links.offsets.assign(count + 1, 0);
    parallelFor(
        0, count,
        [&](std::size_t f) {
            uint64_t n = 0;
            forEachNeighbour(f, [&](uint32_t) { ++n; });
            // Stored one place along so that the running sum below yields starts: counts 2, 0, 3
            // become offsets 0, 2, 2, 5.
            links.offsets[f + 1] = n;
        },
        64);
    for (std::size_t k = 0; k < count; ++k)
        links.offsets[k + 1] += links.offsets[k];
    links.neighbours.resize(links.offsets[count]);
    parallelFor(
        0, count,
        [&](std::size_t f) {
            uint32_t* out = links.neighbours.data() + links.offsets[f];
            forEachNeighbour(f, [&](uint32_t e) { *out++ = e; });
            // By now out has advanced to the end of this list. Sorting makes the list independent
            // of the order in which the grid visits.
            std::sort(links.neighbours.data() + links.offsets[f], out);
        },
        64);
    return links;
}

// Longest-path tracing over the crossing links: Dijkstra searches sharing their distance,
// parent and visited arrays between runs.
class CrossingTracer {
public:
    // Keeps references to both arguments, so they must outlive the tracer.
    CrossingTracer(const std::vector<Vec3f>& positions, const CrossingLinks& links)
        : positions_(positions), links_(links),
          distance_(positions.size(), std::numeric_limits<float>::infinity()),
          parent_(positions.size(), 0), alive_(positions.size(), 1) {}

    bool alive(uint32_t k) const { return alive_[k] != 0; }
    void kill(uint32_t k) { alive_[k] = 0; }
    float distance(uint32_t k) const { return distance_[k]; }
    uint32_t parent(uint32_t k) const { return parent_[k]; }
    const std::vector<uint32_t>& visited() const { return visited_; }
    const CrossingLinks& links() const { return links_; }

    // The alive crossing farthest from start along the links, the lowest index among equals.
    uint32_t farthestCrossing(uint32_t start) {
        // Every crossing given a finite distance by the last search is in visited_, so resetting
        // those alone restores the array without touching the rest.
        for (const uint32_t k : visited_)
            distance_[k] = std::numeric_limits<float>::infinity();
        visited_.clear();
        distance_[start] = 0.0f;
        // A crossing that is its own parent marks the root, where walks along the parents stop.
        parent_[start] = start;
        using Entry = std::pair<float, uint32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        heap.push({0.0f, start});
        uint32_t farthest = start;
        while (!heap.empty()) {
            const auto [d, u] = heap.top();
            heap.pop();
            // A shorter way was found after this entry was pushed, so the entry is stale.
            if (d > distance_[u])
                continue;
            // A tie pushes the same distance again, so a crossing can appear here twice; resetting
            // or killing it twice does no harm.
            visited_.push_back(u);
            if (d > distance_[farthest] || (d == distance_[farthest] && u < farthest))
                farthest = u;
            for (const uint32_t* v = links_.begin(u); v != links_.end(u); ++v) {
                if (!alive_[*v])
                    continue;
                const float step = length(positions_[*v] - positions_[u]);
                const float w = d + step;
                // A tie may move the parent only over a link of some length: two crossings at
                // one place would otherwise become each other's parents.
                const bool tie = w == distance_[*v] && u < parent_[*v] && step > 0.0f;
                if (w < distance_[*v] || tie) {
                    distance_[*v] = w;
                    parent_[*v] = u;
                    heap.push({w, *v});
                }
            }
        }
        return farthest;
    }

private:
    const std::vector<Vec3f>& positions_;
    const CrossingLinks& links_;
    std::vector<float> distance_;
    std::vector<uint32_t> parent_;
    std::vector<uint8_t> alive_;
    std::vector<uint32_t> visited_;
};

} // namespace

std::vector<std::vector<Vec3f>> traceCrossings(const std::vector<Vec3f>& positions,
                                               const std::vector<float>& radii, const Vec3f& lo,
                                               const Vec3f& hi, float minimumLength) {
    std::vector<std::vector<Vec3f>> polylines;
    if (positions.empty())
        return polylines;
    const CrossingLinks links = linkCrossings(positions, radii, lo, hi);
    CrossingTracer tracer(positions, links);
    const auto count = static_cast<uint32_t>(positions.size());
    for (uint32_t s = 0; s < count; ++s) {
        while (tracer.alive(s)) {
            const uint32_t u1 = tracer.farthestCrossing(s);
            // On a chain 0-1-2-3 with unit spacing and s = 1, the first search ends at 3, the
            // farthest from 1, and the second at 0, giving the whole chain with length 3.
            const uint32_t u2 = tracer.farthestCrossing(u1);
            std::vector<uint32_t> path; // u2 back to u1, the second search's start
            for (uint32_t k = u2;; k = tracer.parent(k)) {
                path.push_back(k);
                if (tracer.parent(k) == k)
                    break;
            }
            const float reach = tracer.distance(u2);
            // A lone crossing, or a group all at one place, has no length to draw. The whole group
            // just visited goes, s included, which ends the loop for s.
            if (path.size() == 1 || reach <= 0.0f || reach < minimumLength) {
                for (const uint32_t k : tracer.visited())
                    tracer.kill(k);
                continue;
            }
            std::reverse(path.begin(), path.end());
            std::vector<Vec3f>& polyline = polylines.emplace_back();
            for (const uint32_t k : path) {
                polyline.push_back(positions[k]);
                // Removing the neighbours as well keeps crossings beside the path from giving a
                // second line along it. If s itself lies farther off, it stays alive and the loop
                // traces again from it; each pass removes at least the path, so the loop ends.
                tracer.kill(k);
                for (const uint32_t* v = links.begin(k); v != links.end(k); ++v)
                    tracer.kill(*v);
            }
        }
    }
    return polylines;
}

} // namespace velloran::detail
