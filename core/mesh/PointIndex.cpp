#include "mesh/PointIndex.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace velloran {

namespace {

// A point with its input index, selected in place so that the selection reads contiguous memory.
struct Entry {
    float c[3];
    uint32_t index;
};

// Coordinate ascending with NaN after every number, then input index: a strict total order even
// for NaN coordinates, which plain < would leave unordered.
bool entryLess(const Entry& a, const Entry& b, int axis) {
    const float x = a.c[axis];
    const float y = b.c[axis];
    if (x < y)
        return true;
    if (y < x)
        return false;
    const bool xNan = std::isnan(x);
    const bool yNan = std::isnan(y);
    if (xNan != yNan)
        return yNan;
    return a.index < b.index;
}

constexpr uint32_t parallelBuildSize = 16384;

// Distance order of the results: a NaN distance (a point or query with a NaN coordinate) ranks
// after every number, so such a point never displaces a real neighbour.
bool ranksBefore(float d, float other) {
    return d < other || (std::isnan(other) && !std::isnan(d));
}

struct Builder {
    Entry* entries;
    uint8_t* axes;

    void build(uint32_t lo, uint32_t hi) const {
        if (lo >= hi)
            return;
        constexpr float inf = std::numeric_limits<float>::infinity();
        float mn[3] = {inf, inf, inf};
        float mx[3] = {-inf, -inf, -inf};
        for (uint32_t i = lo; i < hi; ++i)
            for (int a = 0; a < 3; ++a) {
                const float v = entries[i].c[a];
                if (v < mn[a])
                    mn[a] = v;
                if (v > mx[a])
                    mx[a] = v;
            }
        const float ex = mx[0] - mn[0];
        const float ey = mx[1] - mn[1];
        const float ez = mx[2] - mn[2];
        const int axis = ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;
        const uint32_t m = lo + (hi - lo) / 2;
        std::nth_element(entries + lo, entries + m, entries + hi,
                         [axis](const Entry& a, const Entry& b) { return entryLess(a, b, axis); });
        axes[m] = static_cast<uint8_t>(hi - lo == 1 ? 0 : axis);
        if (hi - lo >= parallelBuildSize) {
            struct Halves {
                const Builder* builder;
                uint32_t lo, m, hi;
            } halves{this, lo, m, hi};
            detail::parallelRange(
                0, 2, 1,
                [](const void* ctx, std::size_t b, std::size_t e) {
                    const auto& h = *static_cast<const Halves*>(ctx);
                    for (std::size_t task = b; task < e; ++task) {
                        if (task == 0)
                            h.builder->build(h.lo, h.m);
                        else
                            h.builder->build(h.m + 1, h.hi);
                    }
                },
                &halves);
        } else {
            build(lo, m);
            build(m + 1, hi);
        }
    }
};

} // namespace

PointIndex::PointIndex(std::vector<Vec3f> points) {
    const auto n = static_cast<uint32_t>(points.size());
    if (n == 0)
        return;
    std::vector<Entry> entries(n);
    parallelFor(
        0, n,
        [&](std::size_t i) {
            entries[i] = {{points[i].x, points[i].y, points[i].z}, static_cast<uint32_t>(i)};
        },
        4096);
    std::vector<Vec3f>().swap(points);
    axes_.assign(n, 0);
    Builder{entries.data(), axes_.data()}.build(0, n);
    points_.resize(n);
    order_.resize(n);
    parallelFor(
        0, n,
        [&](std::size_t i) {
            const Entry& e = entries[i];
            points_[i] = {e.c[0], e.c[1], e.c[2]};
            order_[i] = e.index;
        },
        256);
}

std::size_t PointIndex::nearest(const Vec3f& query, std::size_t k, std::size_t* indices,
                                float* distancesSquared) const {
    const auto n = static_cast<uint32_t>(points_.size());
    if (n == 0 || k == 0)
        return 0;
    struct Range {
        uint32_t lo, hi;
        float bound; // squared distance to the parent's splitting plane
    };
    constexpr int stackSize = 129;
    Range stack[stackSize];
    int top = 0;
    std::size_t found = 0;
    // Whether a subtree at this bound cannot improve a full result.
    const auto beyond = [&](float bound) { return found == k && bound >= distancesSquared[k - 1]; };
    const float q[3] = {query.x, query.y, query.z};
    uint32_t lo = 0, hi = n;
    for (;;) {
        const uint32_t m = lo + (hi - lo) / 2;
        const Vec3f& p = points_[m];
        const float dx = p.x - query.x;
        const float dy = p.y - query.y;
        const float dz = p.z - query.z;
        const float d = (dx * dx + dy * dy) + dz * dz;
        if (found < k || ranksBefore(d, distancesSquared[k - 1])) {
            // Behind every entry of equal distance; a full result loses its last entry.
            std::size_t s = std::min(found, k - 1);
            while (s > 0 && ranksBefore(d, distancesSquared[s - 1])) {
                distancesSquared[s] = distancesSquared[s - 1];
                indices[s] = indices[s - 1];
                --s;
            }
            distancesSquared[s] = d;
            indices[s] = order_[m];
            if (found < k)
                ++found;
        }
        const int axis = axes_[m];
        const float pc[3] = {p.x, p.y, p.z};
        const float delta = q[axis] - pc[axis];
        // On the plane (delta = 0) the upper child is the near one.
        const bool upperNear = delta >= 0.0f;
        const Range lower{lo, m, 0.0f};
        const Range upper{m + 1, hi, 0.0f};
        Range farRange = upperNear ? lower : upper;
        const Range nearRange = upperNear ? upper : lower;
        farRange.bound = delta * delta;
        // A far child already beyond the result is dropped now rather than when taken: the
        // result's last distance only shrinks, so it would be dropped then as well.
        if (farRange.lo < farRange.hi && !beyond(farRange.bound) && top < stackSize)
            stack[top++] = farRange;
        // The near child is taken next, so it is entered directly instead of pushed.
        if (nearRange.lo < nearRange.hi && !beyond(0.0f)) {
            lo = nearRange.lo;
            hi = nearRange.hi;
            continue;
        }
        Range next{0, 0, 0.0f};
        while (top > 0) {
            next = stack[--top];
            if (!beyond(next.bound))
                break;
            next.hi = next.lo;
        }
        if (next.lo >= next.hi)
            return found;
        lo = next.lo;
        hi = next.hi;
    }
}

std::size_t PointIndex::nearest(const Vec3f& query, float* distanceSquared) const {
    std::size_t index = static_cast<std::size_t>(-1);
    float d = std::numeric_limits<float>::max();
    if (nearest(query, 1, &index, &d) == 0)
        return static_cast<std::size_t>(-1);
    if (distanceSquared)
        *distanceSquared = d;
    return index;
}

} // namespace velloran
