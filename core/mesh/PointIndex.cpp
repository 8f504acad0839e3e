#include "mesh/PointIndex.h"

#include "strands/detail/Vec3x4.h"
#include "strands/detail/freshArrays.h"
#include "strands/parallelFor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Swaps two entries as whole 16-byte moves: the partition reads an entry just written, and a
// load that spans two narrower stores waits for both (a quarter of the build's time).
void swapEntries(Entry& a, Entry& b) {
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&a), y);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&b), x);
#else
    std::swap(a, b);
#endif
}

// Coordinate ascending with NaN after every number, then input index: a strict total order even
// for NaN coordinates, which plain < would leave unordered. Without branches: the partition
// below runs it on every element, where a mispredicted branch costs more than the comparison.
// Entries without NaN take the shorter form, the same order for them. The axis is a template
// argument so that the partition reads the coordinate straight from the entry.
template <int axis, bool withNaN>
bool entryLess(const Entry& a, const Entry& b) {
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
template <int axis, bool withNaN>
void selectRank(Entry* entries, uint32_t lo, uint32_t m, uint32_t hi) {
    const auto less = [](const Entry& a, const Entry& b) { return entryLess<axis, withNaN>(a, b); };
    // A pivot near the median leaves a small range to search again; a run of bad splits falls
    // back to the library.
    int budget = 8 + 2 * std::bit_width(hi - lo);
    bool first = true;
    while (hi - lo > 4 && budget-- > 0) {
        const uint32_t size = hi - lo;
        constexpr uint32_t mostSamples = 63;
        const uint32_t samples = size > 4096 ? mostSamples : size > 256 ? 15 : 3;
        uint32_t sampled[mostSamples];
        for (uint32_t i = 0; i < samples; ++i)
            sampled[i] = lo + static_cast<uint32_t>(uint64_t{size - 1} * i / (samples - 1));
        uint32_t t = samples / 2;
        if (!first) {
            t = static_cast<uint32_t>(uint64_t{m - lo} * (samples - 1) / (size - 1));
            const uint32_t margin = samples / 8;
            t = 2 * (m - lo) < size ? std::min(t + margin, samples - 1)
                : t > margin        ? t - margin
                                    : 0;
        }
        first = false;
        std::nth_element(sampled, sampled + t, sampled + samples,
                         [&](uint32_t a, uint32_t b) { return less(entries[a], entries[b]); });
        std::swap(entries[sampled[t]], entries[hi - 1]);
        const Entry pivot = entries[hi - 1];
        uint32_t j = lo;
        for (uint32_t i = lo; i + 1 < hi; ++i) {
            const bool lower = less(entries[i], pivot);
            swapEntries(entries[i], entries[j]);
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

// The split axis of [lo, hi): the one of the largest extent, ignoring NaN, the earlier on a tie.
int widestAxis(const Entry* entries, uint32_t lo, uint32_t hi) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    float l[4] = {inf, inf, inf, inf};
    float h[4] = {-inf, -inf, -inf, -inf};
#if defined(__SSE2__)
    // Lane by lane as the loop below; the fourth lane holds the index and is ignored.
    __m128 low = _mm_loadu_ps(l);
    __m128 high = _mm_loadu_ps(h);
    for (uint32_t i = lo; i < hi; ++i) {
        const __m128 e = _mm_loadu_ps(reinterpret_cast<const float*>(entries + i));
        low = _mm_min_ps(e, low);
        high = _mm_max_ps(e, high);
    }
    _mm_storeu_ps(l, low);
    _mm_storeu_ps(h, high);
#else
    for (uint32_t i = lo; i < hi; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            const float v = entries[i].c[axis];
            l[axis] = v < l[axis] ? v : l[axis];
            h[axis] = v > h[axis] ? v : h[axis];
        }
#endif
    const float ex = h[0] - l[0];
    const float ey = h[1] - l[1];
    const float ez = h[2] - l[2];
    return ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;
}

constexpr uint32_t parallelBuildSize = 16384;

// Distance order of the results: a NaN distance (a point or query with a NaN coordinate) ranks
// after every number, so such a point never displaces a real neighbour.
bool ranksBefore(float d, float other) {
    return d < other || (std::isnan(other) && !std::isnan(d));
}

template <bool withNaN>
struct Builder {
    Entry* entries;
    uint8_t* axes;

    void build(uint32_t lo, uint32_t hi) const {
        // A single point's axis stays 0.
        if (hi - lo < 2)
            return;
        const int axis = widestAxis(entries, lo, hi);
        const uint32_t m = lo + (hi - lo) / 2;
        if (axis == 0)
            selectRank<0, withNaN>(entries, lo, m, hi);
        else if (axis == 1)
            selectRank<1, withNaN>(entries, lo, m, hi);
        else
            selectRank<2, withNaN>(entries, lo, m, hi);
        axes[m] = static_cast<uint8_t>(axis);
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

PointIndex::PointIndex(const std::vector<Vec3f>& points) {
    const auto n = static_cast<uint32_t>(points.size());
    if (n == 0)
        return;
    // Raw storage filled on the pool, each block noting whether it met a NaN: value-initialising
    // and scanning a million entries on one thread held the pool up.
    constexpr uint32_t fillBlock = 4096;
    detail::FreshVector<Entry> entries = detail::unconstructedVector<Entry>(n);
    std::vector<uint8_t> blockHasNaN((n + fillBlock - 1) / fillBlock, 0);
    parallelFor(0, blockHasNaN.size(), [&](std::size_t b) {
        const auto from = static_cast<uint32_t>(b) * fillBlock;
        const uint32_t to = std::min(n, from + fillBlock);
        bool nan = false;
        for (uint32_t i = from; i < to; ++i) {
            const Vec3f& p = points[i];
            entries[i] = {{p.x, p.y, p.z}, i};
            nan = nan || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
        }
        blockHasNaN[b] = nan ? 1 : 0;
    });
    axes_.assign(n, 0);
    const bool withNaN =
        std::any_of(blockHasNaN.begin(), blockHasNaN.end(), [](uint8_t nan) { return nan != 0; });
    if (withNaN)
        Builder<true>{entries.data(), axes_.data()}.build(0, n);
    else
        Builder<false>{entries.data(), axes_.data()}.build(0, n);
    detail::resizeFresh(order_, n);
    const std::size_t stride = columnStride();
    detail::resizeFresh(columns_, 4 * stride);
    parallelFor(
        0, n,
        [&](std::size_t i) {
            const Entry& e = entries[i];
            order_[i] = e.index;
            for (std::size_t axis = 0; axis < 3; ++axis)
                columns_[axis * stride + i] = e.c[axis];
            columns_[3 * stride + i] = e.c[axes_[i]];
        },
        256);
}

namespace {

// Subtrees of up to this many points are scanned four lanes at a time rather than walked: 7 or 8
// points each over a million, 15 or 16 for the wider searches, where they save about 5 % of the
// walk (and cost as much for a few neighbours).
constexpr uint32_t nearestLeaf = 8;
constexpr uint32_t narrowLeaf = 12;
constexpr uint32_t wideLeaf = 28;
constexpr std::size_t wideFrom = 9;

float distanceSquared(const Vec3f& p, const Vec3f& q) {
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    const float dz = p.z - q.z;
    return (dx * dx + dy * dy) + dz * dz;
}

// The query and what the walk reads of the index.
struct Probe {
    float q[3];
    const uint8_t* axes;
    const float* columns[3]; // x, y and z in tree order
    const float* splits;     // the coordinate on each node's axis
    uint32_t n;

    // The signed distance of the query from node m's plane.
    float delta(uint32_t m) const { return q[axes[m]] - splits[m]; }
    float distanceTo(uint32_t m) const {
        return distanceSquared({columns[0][m], columns[1][m], columns[2][m]}, {q[0], q[1], q[2]});
    }
};

Probe probeOf(const Vec3f& query, const std::vector<uint8_t>& axes,
              const std::vector<float>& columns, std::size_t stride) {
    const float* xs = columns.data();
    return {{query.x, query.y, query.z},
            axes.data(),
            {xs, xs + stride, xs + 2 * stride},
            xs + 3 * stride,
            static_cast<uint32_t>(axes.size())};
}

// The k best points met so far, ascending, by tree position; equal distances in walk order.
// `limit` is the last distance once k are held and NaN before, so that nothing is at or beyond
// it until then. A number d ranks before x exactly when !(d >= x), which the offers test first;
// a NaN distance takes the general order.
struct KBest {
    std::size_t* positions;
    float* distances;
    std::size_t k;
    std::size_t found = 0;
    float limit = std::numeric_limits<float>::quiet_NaN();

    bool beyond(float bound) const { return bound >= limit; }
    // A point met after every one held: behind equal distances.
    void offer(float d, uint32_t position) {
        if (d >= limit)
            return;
        if (d == d)
            insert(d, position, [&](std::size_t s) { return !(d >= distances[s]); });
        else
            insert(d, position, [&](std::size_t s) { return ranksBefore(d, distances[s]); });
    }
    // A point met before every one held: ahead of equal distances.
    void offerAhead(float d, uint32_t position) {
        if (d == d)
            insert(d, position, [&](std::size_t s) { return !(distances[s] < d); });
        else
            insert(d, position, [&](std::size_t s) { return !ranksBefore(distances[s], d); });
    }
    // In front of the entries it ranks before; a full result loses its last entry.
    template <class Before>
    void insert(float d, uint32_t position, const Before& before) {
        if (found == k && !before(k - 1))
            return;
        std::size_t s = std::min(found, k - 1);
        while (s > 0 && before(s - 1)) {
            distances[s] = distances[s - 1];
            positions[s] = positions[s - 1];
            --s;
        }
        distances[s] = d;
        positions[s] = position;
        if (found < k)
            ++found;
        if (found == k)
            limit = distances[k - 1];
    }
};

// KBest for k = 1 without the shifting loop.
struct OneBest {
    uint32_t position = 0;
    float limit = std::numeric_limits<float>::quiet_NaN();
    bool found = false;

    bool beyond(float bound) const { return bound >= limit; }
    void offer(float d, uint32_t at) {
        if (d == d ? !(d >= limit) : !found)
            place(d, at);
    }
    void offerAhead(float d, uint32_t at) {
        if (d == d ? !(limit < d) : std::isnan(limit))
            place(d, at);
    }
    void place(float d, uint32_t at) {
        limit = d;
        position = at;
        found = true;
    }
};

// A leaf's distances four lanes at a time; the points not beyond the limit are then offered in
// walk order, which keeps ties in it and meets near points first, so that fewer enter and leave
// again; the offer tests them exactly. The lanes give the bits of distanceSquared.
template <uint32_t leafSize, class Result>
void scanLeaf(const Probe& probe, uint32_t lo, uint32_t hi, Result& result) {
    static_assert(leafSize < 32, "a leaf's lanes are bits of one word");
    using namespace detail;
    const uint32_t size = hi - lo;
    const Float4 qx = broadcast(probe.q[0]);
    const Float4 qy = broadcast(probe.q[1]);
    const Float4 qz = broadcast(probe.q[2]);
    const Float4 limit = broadcast(result.limit);
    const float* xs = probe.columns[0] + lo;
    const float* ys = probe.columns[1] + lo;
    const float* zs = probe.columns[2] + lo;
    float distances[leafSize + 3];
    uint32_t bits = 0;
    for (uint32_t i = 0; i < size; i += 4) {
        const Float4 dx = load4(xs + i) - qx;
        const Float4 dy = load4(ys + i) - qy;
        const Float4 dz = load4(zs + i) - qz;
        const Float4 d = (dx * dx + dy * dy) + dz * dz;
        store4(distances + i, d);
        bits |= static_cast<uint32_t>(maskBits(~(d > limit))) << i;
    }
    bits &= (1u << size) - 1u;
    if ((bits & (bits - 1)) == 0) {
        if (bits != 0) {
            const auto i = static_cast<uint32_t>(std::countr_zero(bits));
            result.offer(distances[i], lo + i);
        }
        return;
    }
    // The leaf's own walk, through the parts that hold a point to offer.
    const auto holds = [&](uint32_t from, uint32_t to) {
        return ((bits >> from) & ((1u << (to - from)) - 1u)) != 0;
    };
    struct Part {
        uint32_t from, to;
    };
    Part later[8]; // one far child a level
    int top = 0;
    uint32_t from = 0, to = size;
    for (;;) {
        const uint32_t m = from + (to - from) / 2;
        if ((bits >> m) & 1u)
            result.offer(distances[m], lo + m);
        const bool lower = holds(from, m);
        const bool upper = holds(m + 1, to);
        if (lower && upper) {
            if (probe.delta(lo + m) >= 0.0f) {
                later[top++] = {from, m};
                from = m + 1;
            } else {
                later[top++] = {m + 1, to};
                to = m;
            }
        } else if (lower) {
            to = m;
        } else if (upper) {
            from = m + 1;
        } else if (top > 0) {
            --top;
            from = later[top].from;
            to = later[top].to;
        } else {
            return;
        }
    }
}

// The walk meets the points depth first: a node's own point, then the child on the query's side
// of its plane (the upper one on the plane), then the other. A subtree is skipped when the
// distance to its box, summed like the point distances from the per-axis plane distances it lies
// beyond, cannot beat the result: rounding is monotone, so no skipped point would have entered.
// A node's point lies on its plane inside its box, as far as the far child's bound at least.
template <uint32_t leafSize, class Result>
void walk(const Probe& probe, Result& result) {
    // A far child, its squared distances to the planes bounding it per axis and their sum.
    struct Range {
        uint32_t lo, hi;
        float bound;
        float gaps[3];
    };
    constexpr int stackSize = 64; // one far child a level, at most 32 levels
    Range stack[stackSize];
    int top = 0;
    uint32_t lo = 0, hi = probe.n;
    float bound = 0.0f;
    float gaps[3] = {0.0f, 0.0f, 0.0f};
    // Node m's far child, pushed unless beyond the result; returns its bound.
    const auto pushFar = [&](uint32_t m, int axis, float delta) {
        const float old = gaps[axis];
        gaps[axis] = delta * delta;
        const float farBound = (gaps[0] + gaps[1]) + gaps[2];
        if (!result.beyond(farBound)) {
            Range& far = stack[top++];
            const bool upperNear = delta >= 0.0f;
            far.lo = upperNear ? lo : m + 1;
            far.hi = upperNear ? m : hi;
            far.bound = farBound;
            far.gaps[0] = gaps[0];
            far.gaps[1] = gaps[1];
            far.gaps[2] = gaps[2];
        }
        gaps[axis] = old;
        return farBound;
    };
    // The first descent holds its nodes' points back until the result has a limit, which most
    // of them lie beyond; the rest are offered deepest first, each ahead of equal distances, so
    // that ties keep the walk order.
    struct Held {
        uint32_t m;
        float bound;
    };
    Held path[32];
    int depth = 0;
    while (hi - lo > leafSize) {
        const uint32_t m = lo + (hi - lo) / 2;
        const int axis = probe.axes[m];
        const float delta = probe.q[axis] - probe.splits[m];
        path[depth++] = {m, pushFar(m, axis, delta)};
        if (delta >= 0.0f)
            lo = m + 1;
        else
            hi = m;
    }
    scanLeaf<leafSize>(probe, lo, hi, result);
    // Each comes before every point held but the shallower ones, offered after it.
    const auto offerPath = [&] {
        while (depth > 0) {
            const Held& node = path[--depth];
            if (!(node.bound > result.limit))
                result.offerAhead(probe.distanceTo(node.m), node.m);
        }
    };
    for (;;) {
        if (depth > 0 && result.limit == result.limit)
            offerPath();
        do {
            if (top == 0) {
                offerPath();
                return;
            }
            --top;
        } while (result.beyond(stack[top].bound));
        const Range& next = stack[top];
        lo = next.lo;
        hi = next.hi;
        bound = next.bound;
        gaps[0] = next.gaps[0];
        gaps[1] = next.gaps[1];
        gaps[2] = next.gaps[2];
        // The near child keeps the node's bound and is entered directly; it is never empty, as
        // a node above a leaf has two children of several points.
        while (!result.beyond(bound)) {
            if (hi - lo <= leafSize) {
                scanLeaf<leafSize>(probe, lo, hi, result);
                break;
            }
            const uint32_t m = lo + (hi - lo) / 2;
            const int axis = probe.axes[m];
            const float delta = probe.q[axis] - probe.splits[m];
            if (!result.beyond(pushFar(m, axis, delta)))
                result.offer(probe.distanceTo(m), m);
            if (delta >= 0.0f)
                lo = m + 1;
            else
                hi = m;
        }
    }
}

} // namespace

std::size_t PointIndex::nearest(const Vec3f& query, std::size_t k, std::size_t* indices,
                                float* distancesSquared) const {
    if (empty() || k == 0)
        return 0;
    KBest result{indices, distancesSquared, k};
    const Probe probe = probeOf(query, axes_, columns_, columnStride());
    if (k < wideFrom)
        walk<narrowLeaf>(probe, result);
    else
        walk<wideLeaf>(probe, result);
    for (std::size_t i = 0; i < result.found; ++i)
        indices[i] = order_[indices[i]];
    return result.found;
}

std::size_t PointIndex::nearest(const Vec3f& query, float* distanceSquared) const {
    if (empty())
        return static_cast<std::size_t>(-1);
    OneBest result;
    walk<nearestLeaf>(probeOf(query, axes_, columns_, columnStride()), result);
    if (distanceSquared)
        *distanceSquared = result.limit;
    return order_[result.position];
}

} // namespace velloran
