#include "guides/detail/nearestPinsInTree.h"

#include "mesh/PointIndex.h"

#include <cmath>
#include <cstdint>

namespace velloran::detail {

namespace {

// Node ranges this small are scanned rather than walked.
constexpr uint32_t leafSize = 8;

// The nearest pins of a query, nearest first: the point index's tree walked with the distance
// to each subtree's box (summed over the axes cut so far) as its bound, which prunes far more
// than the distance to the last splitting plane alone.
struct NearestPins {
    const PointIndex& index;
    const float* query;
    std::size_t found = 0;
    std::size_t indices[flowPinsConsidered] = {};
    float distances[flowPinsConsidered] = {};

    // NaN distances rank after every number.
    static bool before(float d, float other) {
        return d < other || (std::isnan(other) && !std::isnan(d));
    }
    bool full() const { return found == flowPinsConsidered; }
    float squaredDistance(const Vec3f& p) const {
        const float dx = p.x - query[0];
        const float dy = p.y - query[1];
        const float dz = p.z - query[2];
        return (dx * dx + dy * dy) + dz * dz;
    }
    bool mayImprove(float bound) const { return !full() || bound < distances[found - 1]; }

    void offer(float d, std::size_t input) {
        if (full() && !before(d, distances[found - 1]))
            return;
        std::size_t s = full() ? found - 1 : found++;
        while (s > 0 && before(d, distances[s - 1])) {
            distances[s] = distances[s - 1];
            indices[s] = indices[s - 1];
            --s;
        }
        distances[s] = d;
        indices[s] = input;
    }

    // The node range [lo, hi), its box at squared distance `bound`, cut by `cuts` per axis.
    void search(uint32_t lo, uint32_t hi, float bound, float* cuts) {
        if (hi - lo <= leafSize) {
            for (uint32_t i = lo; i < hi; ++i)
                offer(squaredDistance(index.point(i)), index.order()[i]);
            return;
        }
        while (lo < hi) {
            const uint32_t m = lo + (hi - lo) / 2;
            const Vec3f p = index.point(m);
            const float pc[3] = {p.x, p.y, p.z};
            offer(squaredDistance(p), index.order()[m]);
            const int axis = index.axes()[m];
            const float delta = query[axis] - pc[axis];
            const bool upperNear = delta >= 0.0f;
            const uint32_t nearLo = upperNear ? m + 1 : lo;
            const uint32_t nearHi = upperNear ? hi : m;
            const uint32_t farLo = upperNear ? lo : m + 1;
            const uint32_t farHi = upperNear ? m : hi;
            search(nearLo, nearHi, bound, cuts);
            const float cut = delta * delta;
            const float farBound = bound + cut - cuts[axis];
            if (farLo >= farHi || !mayImprove(farBound))
                return;
            const float previous = cuts[axis];
            cuts[axis] = cut;
            search(farLo, farHi, farBound, cuts);
            cuts[axis] = previous;
            return;
        }
    }
};

} // namespace

std::size_t nearestPinsInTree(const PointIndex& index, const Vec3f& query, std::size_t* indices,
                              float* distances) {
    const float q[3] = {query.x, query.y, query.z};
    NearestPins pins{index, q};
    float cuts[3] = {0.0f, 0.0f, 0.0f};
    pins.search(0, static_cast<uint32_t>(index.size()), 0.0f, cuts);
    for (std::size_t j = 0; j < pins.found; ++j) {
        indices[j] = pins.indices[j];
        distances[j] = pins.distances[j];
    }
    return pins.found;
}

} // namespace velloran::detail
