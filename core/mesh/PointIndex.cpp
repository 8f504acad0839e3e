#include "mesh/PointIndex.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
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
// for NaN coordinates, which plain < would leave unordered. Without branches: the partition
// below runs it on every element, where a mispredicted branch costs more than the comparison.
// Entries without NaN take the shorter form, the same order for them.
template <bool withNaN>
bool entryLess(const Entry& a, const Entry& b, int axis) {
    const float x = a.c[axis];
    const float y = b.c[axis];
    if constexpr (!withNaN)
        return (x < y) | ((x == y) & (a.index < b.index));
    const bool xNan = x != x;
    const bool yNan = y != y;
    const bool tied = !(x < y) & !(y < x);
    const bool tieBreak = (xNan != yNan) ? yNan : a.index < b.index;
    return (x < y) | (tied & tieBreak);
}

// Moves the entry of rank m (by entryLess) within [lo, hi) to m, lower ones before it and higher
// ones after. The order is strict and total, so the result depends only on the entries, as with
// std::nth_element, which ends the search: a branch-free partition around the median of a sample
// takes half the build's time away.
template <bool withNaN>
void selectRank(Entry* entries, uint32_t lo, uint32_t m, uint32_t hi, int axis) {
    const auto less = [axis](const Entry& a, const Entry& b) {
        return entryLess<withNaN>(a, b, axis);
    };
    // A pivot near the median leaves a small range to search again; a run of bad splits falls
    // back to the library.
    int budget = 8 + 2 * std::bit_width(hi - lo);
    while (hi - lo > 32 && budget-- > 0) {
        const uint32_t size = hi - lo;
        constexpr uint32_t mostSamples = 63;
        const uint32_t samples = size > 4096 ? mostSamples : size > 256 ? 15 : 3;
        uint32_t sampled[mostSamples];
        for (uint32_t i = 0; i < samples; ++i)
            sampled[i] = lo + static_cast<uint32_t>(uint64_t{size - 1} * i / (samples - 1));
        std::nth_element(sampled, sampled + samples / 2, sampled + samples,
                         [&](uint32_t a, uint32_t b) { return less(entries[a], entries[b]); });
        std::swap(entries[sampled[samples / 2]], entries[hi - 1]);
        const Entry pivot = entries[hi - 1];
        uint32_t j = lo;
        for (uint32_t i = lo; i + 1 < hi; ++i) {
            const Entry e = entries[i];
            const bool lower = less(e, pivot);
            entries[i] = entries[j];
            entries[j] = e;
            j += lower;
        }
        std::swap(entries[j], entries[hi - 1]);
        if (j == m)
            return;
        if (m < j)
            hi = j;
        else
            lo = j + 1;
    }
    std::nth_element(entries + lo, entries + m, entries + hi, less);
}

constexpr uint32_t parallelBuildSize = 16384;
constexpr uint32_t smallRange = 7;

// Distance order of the results: a NaN distance (a point or query with a NaN coordinate) ranks
// after every number, so such a point never displaces a real neighbour.
bool ranksBefore(float d, float other) {
    return d < other || (std::isnan(other) && !std::isnan(d));
}

struct Builder {
    Entry* entries;
    uint8_t* axes;
    bool withNaN;

    void build(uint32_t lo, uint32_t hi) const {
        if (lo >= hi)
            return;
        constexpr float inf = std::numeric_limits<float>::infinity();
        // Six scalars rather than two arrays indexed by axis, which kept them in memory.
        float mnx = inf, mny = inf, mnz = inf;
        float mxx = -inf, mxy = -inf, mxz = -inf;
        for (uint32_t i = lo; i < hi; ++i) {
            const Entry& e = entries[i];
            mnx = e.c[0] < mnx ? e.c[0] : mnx;
            mny = e.c[1] < mny ? e.c[1] : mny;
            mnz = e.c[2] < mnz ? e.c[2] : mnz;
            mxx = e.c[0] > mxx ? e.c[0] : mxx;
            mxy = e.c[1] > mxy ? e.c[1] : mxy;
            mxz = e.c[2] > mxz ? e.c[2] : mxz;
        }
        const float ex = mxx - mnx;
        const float ey = mxy - mny;
        const float ez = mxz - mnz;
        const int axis = ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;
        const uint32_t m = lo + (hi - lo) / 2;
        if (withNaN)
            selectRank<true>(entries, lo, m, hi, axis);
        else
            selectRank<false>(entries, lo, m, hi, axis);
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
    const bool withNaN = std::any_of(entries.begin(), entries.end(), [](const Entry& e) {
        return std::isnan(e.c[0]) || std::isnan(e.c[1]) || std::isnan(e.c[2]);
    });
    Builder{entries.data(), axes_.data(), withNaN}.build(0, n);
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

namespace {

float coordinate(const Vec3f& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

float distanceSquared(const Vec3f& p, const Vec3f& q) {
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    const float dz = p.z - q.z;
    return (dx * dx + dy * dy) + dz * dz;
}

// The k best points met so far, ascending; equal distances in the order they were offered.
struct KBest {
    std::size_t* indices;
    float* distances;
    std::size_t k;
    const uint32_t* order;
    std::size_t found = 0;

    // Whether a subtree whose points are all at least `bound` away cannot improve the result.
    bool beyond(float bound) const { return found == k && bound >= distances[k - 1]; }
    void offer(float d, uint32_t position) {
        if (found == k && !ranksBefore(d, distances[k - 1]))
            return;
        // Behind every entry of equal distance; a full result loses its last entry.
        std::size_t s = std::min(found, k - 1);
        while (s > 0 && ranksBefore(d, distances[s - 1])) {
            distances[s] = distances[s - 1];
            indices[s] = indices[s - 1];
            --s;
        }
        distances[s] = d;
        indices[s] = order[position];
        if (found < k)
            ++found;
    }
};

// KBest for k = 1 without the shifting loop.
struct OneBest {
    const uint32_t* order;
    float distance = 0.0f;
    uint32_t position = 0;
    bool found = false;

    bool beyond(float bound) const { return found && bound >= distance; }
    void offer(float d, uint32_t at) {
        if (!found || ranksBefore(d, distance)) {
            distance = d;
            position = at;
            found = true;
        }
    }
};

// The walk meets the points depth first: a node's own point, then the child on the query's side
// of its plane (the upper one on the plane), then the other. A subtree is skipped when the
// distance to its box, summed like the point distances from the per-axis plane distances it lies
// beyond, cannot beat the result: rounding is monotone, so no skipped point would have entered.
template <class Result>
void walk(const Vec3f* points, const uint8_t* axes, uint32_t n, const Vec3f& query,
          Result& result) {
    // Squared distances to the planes bounding a range, per axis, and their sum. Kept as
    // separate scalars: a range written field by field and read back whole stalls the loads.
    struct Range {
        uint32_t lo, hi;
        float bound, gx, gy, gz;
    };
    constexpr int stackSize = 64; // one far child a level, at most 32 levels
    Range stack[stackSize];
    int top = 0;
    uint32_t lo = 0, hi = n;
    float bound = 0.0f, gx = 0.0f, gy = 0.0f, gz = 0.0f;
    const auto offer = [&](uint32_t position) {
        result.offer(distanceSquared(points[position], query), position);
    };
    const auto nearIsUpper = [&](uint32_t m) {
        const int axis = axes[m];
        return coordinate(query, axis) - coordinate(points[m], axis) >= 0.0f;
    };
    // Ranges of up to three points are met in walk order without bounds to test.
    const auto scanSmall = [&](uint32_t from, uint32_t size) {
        const uint32_t m = from + size / 2;
        offer(m);
        if (size == 2) {
            offer(from);
        } else if (size == 3) {
            const bool up = nearIsUpper(m);
            offer(up ? m + 1 : from);
            offer(up ? from : m + 1);
        }
    };
    for (;;) {
        const uint32_t size = hi - lo;
        const uint32_t m = lo + size / 2;
        if (size <= 3) {
            scanSmall(lo, size);
        } else if (size <= smallRange) {
            offer(m);
            const uint32_t lower = size / 2;
            const uint32_t upper = size - lower - 1;
            if (nearIsUpper(m)) {
                scanSmall(m + 1, upper);
                scanSmall(lo, lower);
            } else {
                scanSmall(lo, lower);
                scanSmall(m + 1, upper);
            }
        } else {
            offer(m);
            const int axis = axes[m];
            const float delta = coordinate(query, axis) - coordinate(points[m], axis);
            const bool upperNear = delta >= 0.0f;
            const float gap = delta * delta;
            const float fx = axis == 0 ? gap : gx;
            const float fy = axis == 1 ? gap : gy;
            const float fz = axis == 2 ? gap : gz;
            const float farBound = (fx + fy) + fz;
            // A far child already beyond the result is dropped now rather than when taken: the
            // result's last distance only shrinks, so it would be dropped then as well.
            if (!result.beyond(farBound)) {
                Range& far = stack[top++];
                far.lo = upperNear ? lo : m + 1;
                far.hi = upperNear ? m : hi;
                far.bound = farBound;
                far.gx = fx;
                far.gy = fy;
                far.gz = fz;
            }
            // The near child keeps the node's bound and is entered directly; it is never empty,
            // as a node of four or more points has two children of one or more.
            if (upperNear)
                lo = m + 1;
            else
                hi = m;
            if (!result.beyond(bound))
                continue;
        }
        for (;;) {
            if (top == 0)
                return;
            const Range& next = stack[--top];
            if (!result.beyond(next.bound)) {
                lo = next.lo;
                hi = next.hi;
                bound = next.bound;
                gx = next.gx;
                gy = next.gy;
                gz = next.gz;
                break;
            }
        }
    }
}

} // namespace

std::size_t PointIndex::nearest(const Vec3f& query, std::size_t k, std::size_t* indices,
                                float* distancesSquared) const {
    const auto n = static_cast<uint32_t>(points_.size());
    if (n == 0 || k == 0)
        return 0;
    KBest result{indices, distancesSquared, k, order_.data()};
    walk(points_.data(), axes_.data(), n, query, result);
    return result.found;
}

std::size_t PointIndex::nearest(const Vec3f& query, float* distanceSquared) const {
    if (points_.empty())
        return static_cast<std::size_t>(-1);
    OneBest result{order_.data()};
    walk(points_.data(), axes_.data(), static_cast<uint32_t>(points_.size()), query, result);
    if (distanceSquared)
        *distanceSquared = result.distance;
    return order_[result.position];
}

} // namespace velloran
