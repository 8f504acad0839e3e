/*
 * Holds one surface front per seed and answers how far a query location lies from a seed along the
 * surface. The constructor takes each front from the previous set, from the graph's cache or from
 * a new computation, then counts for each triangle how many fronts list it as a detour. distanceTo
 * uses those counts to settle simple queries early, and otherwise extends the records at the
 * triangle's corners to the query point. Fronts and counts are shared between sets, so neither may
 * be modified once published.
 */
#include "mesh/SurfaceFronts.h"

#include "mesh/SurfaceGraph.h"
#include "strands/MinimalRotation.h"
#include "strands/parallelFor.h"
#include "strands/smoothstep.h"

#include <bit>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Compares bit patterns, not numbers: 0.0 and -0.0 count as different, while a NaN equals the same
// NaN.
bool sameBits(const StrandRoot& a, float ra, const StrandRoot& b, float rb) {
    return FrontKey::of(a, ra) == FrontKey::of(b, rb);
}

void addDetours(std::vector<int32_t>& counts, const SurfaceFront* front, int32_t step) {
    if (front)
        for (const uint32_t t : front->detourTriangles)
            counts[t] += step;
}

} // namespace

SurfaceFronts::SurfaceFronts(std::shared_ptr<const SurfaceGraph> graph,
                             std::span<const StrandRoot> seeds, std::span<const float> radii,
                             const SurfaceFronts* previous)
    : graph_(std::move(graph)), fronts_(seeds.size()),
      squaredRadii_(seeds.size(), std::numeric_limits<float>::infinity()) {
    const SurfaceGraph& G = *graph_;
    const std::size_t n = seeds.size();
    const std::size_t triangleCount = G.triangleCount();
    // Slots are compared index by index and counts are per triangle, so reuse needs the same graph
    // and the same number of seeds.
    const bool usable = previous && previous->graph_ == graph_ && previous->fronts_.size() == n;

    std::vector<std::size_t> missing;
    for (std::size_t d = 0; d < n; ++d) {
        const StrandRoot& seed = seeds[d];
        // An invalid seed, a missing radius or a NaN radius (the comparison fails) leaves a null
        // front, and distanceTo then returns its default result.
        const bool valid = seed.face >= 0 && static_cast<std::size_t>(seed.face) < triangleCount &&
                           d < radii.size() && radii[d] >= 0.0f;
        if (!valid)
            continue;
        const std::shared_ptr<const SurfaceFront>* old = usable ? &previous->fronts_[d] : nullptr;
        if (old && *old && sameBits((*old)->location, (*old)->radius, seed, radii[d]))
            fronts_[d] = *old;
        else if (!(fronts_[d] = G.cachedFront(seed, radii[d])))
            missing.push_back(d);
    }
    // Each task writes only its own slot, and computeFront keeps its scratch per thread.
    // cacheFront is called from several threads at once, so it has to allow for that.
    parallelFor(
        0, missing.size(),
        [&](std::size_t i) {
            const std::size_t d = missing[i];
            fronts_[d] = G.computeFront(seeds[d], radii[d]);
            G.cacheFront(fronts_[d]);
        },
        1);

    for (std::size_t d = 0; d < n; ++d)
        if (fronts_[d]) {
            // The slightly reduced radius keeps points near the rim off the shortcut in
            // distanceTo: a radius of 10 gives 9.99 squared, about 99.8.
            const float r = fronts_[d]->radius * 0.999f;
            squaredRadii_[d] = r * r;
        }

    if (usable && previous->detourCounts_) {
        std::vector<std::size_t> changed;
        // Pointer identity decides what changed. A front rebuilt with equal contents is subtracted
        // and added again, which leaves the counts as they were.
        for (std::size_t d = 0; d < n; ++d)
            if (fronts_[d] != previous->fronts_[d])
                changed.push_back(d);
        if (changed.empty()) {
            detourCounts_ = previous->detourCounts_;
            return;
        }
        // Works on a copy because the previous set still reads its own counts.
        auto counts = std::make_shared<std::vector<int32_t>>(*previous->detourCounts_);
        for (const std::size_t d : changed) {
            addDetours(*counts, previous->fronts_[d].get(), -1);
            addDetours(*counts, fronts_[d].get(), 1);
        }
        detourCounts_ = std::move(counts);
        return;
    }
    auto counts = std::make_shared<std::vector<int32_t>>(triangleCount, 0);
    for (const auto& front : fronts_)
        addDetours(*counts, front.get(), 1);
    detourCounts_ = std::move(counts);
}

SurfaceDistance SurfaceFronts::distanceTo(std::size_t i, FrontQuery& q,
                                          float squaredDistance) const {
    SurfaceDistance result;
    const SurfaceFront* F = fronts_[i].get();
    const SurfaceGraph& G = *graph_;
    const int32_t t = q.location.face;
    if (!F || t < 0 || static_cast<std::size_t>(t) >= G.triangleCount())
        return result;
    const std::size_t tri = static_cast<std::size_t>(t);
    result.kind = SurfaceDistance::straight;
    // The count covers all fronts, so a detour of another seed merely sends this query down the
    // longer path. With a zero count inside the radius, no corner needs an anchor other than the
    // seed. For a straight result this method leaves distance untouched.
    if (t == F->location.face || ((*detourCounts_)[tri] == 0 && squaredDistance < squaredRadii_[i]))
        return result;

    const FrontRecord* records[3];
    int found = 0;
    bool allFromSeed = true;
    for (int c = 0; c < 3; ++c) {
        records[c] = F->find(G.corner(tri, c));
        if (records[c]) {
            ++found;
            allFromSeed = allFromSeed && records[c]->anchor == 0;
        }
    }
    if (found == 0) {
        result.kind = SurfaceDistance::unreached;
        return result;
    }
    if (found == 3 && allFromSeed)
        return result;
    // The normal is computed on first need and kept in q for queries against other fronts, so q
    // must not change location while normalKnown is set.
    if (!q.normalKnown) {
        q.normal = G.normalAt(q.location);
        q.normalKnown = true;
    }

    const float slack = 2.0f * G.typicalEdge();
    float best = std::numeric_limits<float>::infinity();
    int bestCorner = -1; // the corner the best went through, -1 when straight from its anchor
    uint32_t bestAnchor = 0;
    bool taken = false;
    for (int c = 0; c < 3; ++c) {
        const FrontRecord* r = records[c];
        if (!r)
            continue;
        const FrontAnchor& A = F->anchors[r->anchor];
        const Vec3f chord = q.position - A.position;
        const float h = length(chord);
        const float e = length(q.position - G.vertex(G.corner(tri, c)));
        // The same test and constants as in computeFront, so queries agree with the propagation.
        // With a typical edge of 1 the slack is 2, and a chord of 10 may replace a path of up to
        // 15 since the anchor.
        const bool straightFromAnchor = chordFollowsSurface(chord, h, A.normal, q.normal) &&
                                        h * 1.3f + slack >= e + r->pathLength - A.pathLength;
        const float candidate = straightFromAnchor ? A.distance + h : r->distance + e;
        const bool direct = straightFromAnchor && r->anchor == 0;
        const bool bestDirect = taken && bestCorner < 0 && bestAnchor == 0;
        // On a tie the route straight from the seed wins, so the result does not switch to a
        // surface distance needlessly.
        if (candidate < best || (candidate == best && direct && !bestDirect)) {
            best = candidate;
            bestCorner = straightFromAnchor ? -1 : c;
            bestAnchor = r->anchor;
            taken = true;
        }
    }
    // The starting values also end up here when no candidate was finite.
    if (bestCorner < 0 && bestAnchor == 0)
        return result;

    result.kind = SurfaceDistance::surface;
    result.distance = best;
    // Twist matters only where the normals nearly oppose each other: the weight is 0 up to a dot
    // product of -0.82 and reaches 1 at -0.95. The negated test below also stops on NaN.
    const float w = smoothstep(0.0f, 1.0f, (-dot(F->normal, q.normal) - 0.82f) / 0.13f);
    if (!(w > 0.0f))
        return result;
    // Here the seed's tangent is turned directly to the query normal; b below is the tangent
    // carried along the anchors. Their signed angle about the query normal is the twist.
    const Vec3f a = MinimalRotation(F->normal, q.normal).apply(F->anchors[0].tangent);
    const FrontAnchor& A = F->anchors[bestAnchor];
    Vec3f N = A.normal, T = A.tangent;
    // A route through a corner first turns the tangent to that vertex's normal, as computeFront
    // does when it creates an anchor there.
    if (bestCorner >= 0) {
        N = G.vertexNormal(G.corner(tri, bestCorner));
        T = MinimalRotation(A.normal, N).apply(A.tangent);
    }
    const Vec3f b = MinimalRotation(N, q.normal).apply(T);
    const float angle = static_cast<float>(std::atan2(
        static_cast<double>(dot(cross(a, b), q.normal)), static_cast<double>(dot(a, b))));
    result.twist = angle * w;
    return result;
}

} // namespace velloran
