#pragma once

#include "mesh/ScalpBvh.h"
#include "mesh/triangleQueries.h"
#include "strands/detail/Vec3x4.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The walk of a scalp tree along a ray and the ray's test of a leaf's triangles, shared by the
// nearest hit and the hit within a distance.
namespace velloran::detail {

// A ray as the slab tests read it, set up once per ray: the reciprocals of the direction's
// components and origin * those, each in all four lanes, and the margin that grows the boxes as
// (-m, m, -m, m), the lanes of a box pair's lower and upper bounds; the origin and direction in
// all four lanes for the triangle tests.
struct SlabRay {
    Float4 inverse[3];
    Float4 originInverse[3];
    Float4 margin;
    Float4 lowMargin, highMargin; // -m and m in every lane
    Vec3x4 origin4, direction4;
    Float4 directionLength;

    // `directionLength` is length(direction), which the callers need too.
    SlabRay(const Vec3f& origin, const Vec3f& direction, float directionLength_, float m) {
        const Vec3f inv{safeInverse(direction.x), safeInverse(direction.y),
                        safeInverse(direction.z)};
        inverse[0] = broadcast(inv.x);
        inverse[1] = broadcast(inv.y);
        inverse[2] = broadcast(inv.z);
        originInverse[0] = broadcast(origin.x * inv.x);
        originInverse[1] = broadcast(origin.y * inv.y);
        originInverse[2] = broadcast(origin.z * inv.z);
        margin = lanes(-m, m, -m, m);
        lowMargin = broadcast(-m);
        highMargin = broadcast(m);
        origin4 = broadcast(origin);
        direction4 = broadcast(direction);
        directionLength = broadcast(directionLength_);
    }
};

// Where the ray enters two boxes whose per-axis rows are (lo0, hi0, lo1, hi1), grown by the
// margin, within [0, reach], or +inf. Lane for lane the steps of the slab test
// t = (lo - m) * inverse - originInverse, the entry the nearer and the exit the farther slab
// (NaN slabs constrain nothing), computed as lo * inverse - originInverse rather than
// (lo - origin) * inverse: the difference in rounding is far below the margin, which already
// widens the boxes, so the test only ever lets more boxes through than the exact one.
inline void entriesOfRows(const Float4 (&axis)[3], const SlabRay& ray, float reach, float& first,
                          float& second) {
    Float4 tNear = broadcast(0.0f);
    Float4 tFar = broadcast(reach);
    for (int a = 0; a < 3; ++a) {
        const Float4 t = (axis[a] + ray.margin) * ray.inverse[a] - ray.originInverse[a];
        const Float4 lower = evenLanes(t, t); // (t0 of box 0, t0 of box 1, ...)
        const Float4 upper = oddLanes(t, t);
        tNear = max4(min4(lower, upper), tNear);
        tFar = min4(max4(upper, lower), tFar);
    }
    float nearLanes[4], farLanes[4];
    store4(nearLanes, tNear);
    store4(farLanes, tFar);
    constexpr float miss = std::numeric_limits<float>::infinity();
    first = nearLanes[0] > farLanes[0] ? miss : nearLanes[0];
    second = nearLanes[1] > farLanes[1] ? miss : nearLanes[1];
}

// The entries of two sibling boxes stored side by side, as in the tree's `bounds`.
inline void childEntries(const Box3f* children, const SlabRay& ray, float reach, float& first,
                         float& second) {
    const Box3f& c0 = children[0];
    const Box3f& c1 = children[1];
    // Rows of x, y, z (and one unused lane) become, per axis, (lo0, hi0, lo1, hi1).
    Float4 rows[4] = {load4(&c0.min.x), load4(&c0.max.x), load4(&c1.min.x),
                      lanes(c1.max.x, c1.max.y, c1.max.z, 0.0f)};
    transpose4(rows[0], rows[1], rows[2], rows[3]);
    const Float4 axis[3] = {rows[0], rows[1], rows[2]};
    entriesOfRows(axis, ray, reach, first, second);
}

// Where the ray enters the boxes of a wide node, grown by the margin, within [0, reach]: per
// box the steps of entriesOfRows, four slots a pass. Returns the entered boxes as bits, slot k
// bit k, and stores the entries unless `entry` is null.
[[gnu::always_inline]] inline int wideEntries(const WideNode& node, const SlabRay& ray, float reach,
                                              float* entry) {
    int bits = 0;
    for (int first = 0; first < wideSlots; first += 4) {
        Float4 tNear = broadcast(0.0f);
        Float4 tFar = broadcast(reach);
        for (int a = 0; a < 3; ++a) {
            const Float4 lower =
                (load4(&node.lo[a][first]) + ray.lowMargin) * ray.inverse[a] - ray.originInverse[a];
            const Float4 upper = (load4(&node.hi[a][first]) + ray.highMargin) * ray.inverse[a] -
                                 ray.originInverse[a];
            tNear = max4(min4(lower, upper), tNear);
            tFar = min4(max4(upper, lower), tFar);
        }
        if (entry != nullptr)
            store4(&entry[first], tNear);
        bits |= maskBits(~(tNear > tFar)) << first;
    }
    return bits;
}

// The slots of a wide node that hold a node, as bits: an empty slot's box at +inf is entered
// along an axis the ray's rounding leaves unconstrained, and within an infinite reach.
inline int occupiedSlots(const WideNode& node) {
    int empty = 0;
#if defined(__SSE2__)
    // Four slots a comparison instead of one: the scalar loop took 7 % of an occlusion ray.
    for (int first = 0; first < wideSlots; first += 4) {
        const __m128i refs = _mm_load_si128(reinterpret_cast<const __m128i*>(&node.first[first]));
        empty |= _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(refs, _mm_set1_epi32(-1))))
                 << first;
    }
#else
    for (int k = 0; k < wideSlots; ++k)
        empty |= node.first[k] == ~0u ? 1 << k : 0;
#endif
    return ~empty & ((1 << wideSlots) - 1);
}

// The ray's hits on four triangles by lane: each lane's arithmetic is that of
// intersectRayTriangle, so t, u and v are the same bits; t is -1 where it misses. `inBox` has
// bit k set when lane k's hit lies within its triangle's box grown by the margin, as
// withinTriangleBox finds (a triangle with a NaN corner never hits, so min4 and max4 need not
// skip NaN as fmin and fmax do).
struct RayHits4 {
    float t[4], u[4], v[4];
    int inBox;
};

[[gnu::always_inline]] inline RayHits4 rayHits4(const Vec3x4& a, const Vec3x4& b, const Vec3x4& c,
                                                const SlabRay& ray) {
    const Vec3x4 e1 = b - a;
    const Vec3x4 e2 = c - a;
    const Vec3x4& d = ray.direction4;
    const Vec3x4 s = cross(d, e2);
    const Float4 det = dot(e1, s);
    const Float4 zero = broadcast(0.0f);
    const Float4 one = broadcast(1.0f);
    const Float4 inv = one / det;
    const Vec3x4 w = ray.origin4 - a;
    const Float4 u = dot(w, s) * inv;
    const Vec3x4 q = cross(w, e1);
    const Float4 v = dot(d, q) * inv;
    const Float4 t = dot(e2, q) * inv;
    const Mask4 outside = (u < zero) | (u > one) | (v < zero) | (u + v > one) | ~(t >= zero);
    RayHits4 hits;
    const Float4 noHit = broadcast(-1.0f);
    // The ray misses most leaves it tests outright: the square roots only for those it meets.
    if (maskBits(outside) == 0xf) {
        store4(hits.t, noHit);
        return hits;
    }
    // |det| as max(det, 0 - det): the same answer to the comparison as fabs, NaN included.
    const Float4 size = max4(det, zero - det);
    const Float4 bound =
        ray.directionLength * broadcast(1e-7f) * sqrt4(dot(e1, e1)) * sqrt4(dot(e2, e2));
    const Mask4 parallel = size <= bound;
    store4(hits.t, select(outside | parallel, noHit, t));
    store4(hits.u, u);
    store4(hits.v, v);
    const Vec3x4 at = ray.origin4 + d * t;
    const auto within = [&](Float4 x, Float4 p0, Float4 p1, Float4 p2) {
        return ((min4(min4(p0, p1), p2) - ray.highMargin) <= x) &
               (x <= (max4(max4(p0, p1), p2) + ray.highMargin));
    };
    hits.inBox = maskBits(within(at.x, a.x, b.x, c.x) & within(at.y, a.y, b.y, c.y) &
                          within(at.z, a.z, b.z, c.z));
    return hits;
}

// The hits on up to four triangles whose corners follow each other from `corners`, lane k that
// of triangle k (the last repeated in unused lanes).
[[gnu::always_inline]] inline RayHits4 rayHits4(const Vec3f* corners, uint32_t count,
                                                const SlabRay& ray) {
    const auto corner = [&](uint32_t k, int j) -> const Vec3f& {
        return corners[3 * std::size_t{k < count ? k : count - 1} + static_cast<std::size_t>(j)];
    };
    const auto gathered = [&](int j) {
        return gather(corner(0, j), corner(1, j), corner(2, j), corner(3, j));
    };
    return rayHits4(gathered(0), gathered(1), gathered(2), ray);
}

// The hits on the four triangles of one TriangleLanes.
[[gnu::always_inline]] inline RayHits4 rayHits4(const TriangleLanes& lanes, const SlabRay& ray) {
    const auto rows = [](const float(&axis)[3][4]) -> Vec3x4 {
        return {load4(axis[0]), load4(axis[1]), load4(axis[2])};
    };
    return rayHits4(rows(lanes.a), rows(lanes.b), rows(lanes.c), ray);
}

struct RayStackEntry {
    uint32_t first, count; // a leaf's first entry (binary walk) or lanes (wide walk) and its
                           // triangle count, or an inner node and 0
    float entry;           // where the ray enters the node's box
};
// Median splits keep the binary tree at most 32 levels deep, 11 levels of wide nodes that push
// all but one of their slots.
constexpr int rayStackSize = (wideSlots - 1) * 11 + 1;

// Calls visit(n, triangles, hits) for every group of up to four entries of a binary leaf, with
// the corners of a fresh tree's packed copy or gathered from the mesh for a refit. visit returns
// false to stop, and then so does this function.
template <class Visit>
[[gnu::always_inline]] inline bool testLeaf(const ScalpMesh::FittedBvh& tree,
                                            const std::vector<ScalpMesh::Triangle>& triangles,
                                            const std::vector<Vec3f>& points, const SlabRay& ray,
                                            uint32_t first, uint32_t count, const Visit& visit) {
    const bool packed = !tree.packed.corners.empty();
    for (uint32_t k = first; k < first + count; k += 4) {
        const uint32_t n = first + count - k < 4 ? first + count - k : 4;
        const uint32_t* order = &tree.tree->triangleOrder[k];
        if (packed) {
            if (!visit(n, order, rayHits4(&tree.packed.corners[3 * std::size_t{k}], n, ray)))
                return false;
            continue;
        }
        // Declared here, so that a fresh tree's leaves do not zero it.
        Vec3f gathered[12];
        for (uint32_t i = 0; i < n; ++i)
            for (int j = 0; j < 3; ++j)
                gathered[3 * i + j] = points[static_cast<std::size_t>(triangles[order[i]][j])];
        if (!visit(n, order, rayHits4(gathered, n, ray)))
            return false;
    }
    return true;
}

// The walk of walkAlongRay over the binary node records and boxes of a refit or of a tree whose
// root is a leaf, of two children the one the ray enters first taken first. The root is taken as
// entered: a ray that misses its box misses both children's.
template <class Reach, class Visit>
[[gnu::always_inline]] inline bool walkBinaryAlongRay(
    const ScalpMesh::FittedBvh& tree, const std::vector<ScalpMesh::Triangle>& triangles,
    const std::vector<Vec3f>& points, const SlabRay& ray, const Reach& reach, const Visit& visit) {
    constexpr float miss = std::numeric_limits<float>::infinity();
    const std::vector<ScalpMesh::BvhTree::Node>& nodes = tree.tree->nodes;
    RayStackEntry stack[rayStackSize];
    int top = 0;
    stack[top++] = {nodes[0].first, nodes[0].count, 0.0f};
    while (top > 0) {
        const RayStackEntry taken = stack[--top];
        const float limit = reach();
        if (taken.entry > limit)
            continue;
        if (taken.count != 0) {
            if (!testLeaf(tree, triangles, points, ray, taken.first, taken.count, visit))
                return false;
            continue;
        }
        float e[2];
        childEntries(&tree.bounds[taken.first], ray, limit, e[0], e[1]);
        const int nearer = e[1] < e[0] ? 1 : 0;
        for (const int j : {1 - nearer, nearer})
            if (e[j] != miss)
                stack[top++] = {nodes[taken.first + j].first, nodes[taken.first + j].count, e[j]};
    }
    return true;
}

// Calls visit(n, triangles, hits) for each group of up to four triangles of a wide walk's leaf,
// its `count` triangles from lanes[first]; false when visit stops.
template <class Visit>
[[gnu::always_inline]] inline bool visitWideLeaf(const TriangleLanes* lanes, uint32_t first,
                                                 uint32_t count, const SlabRay& ray,
                                                 const Visit& visit) {
    for (uint32_t k = 0; k < count; k += 4) {
        const TriangleLanes& group = lanes[first + k / 4];
        const uint32_t n = count - k < 4 ? count - k : 4;
        if (!visit(n, group.triangle, rayHits4(group, ray)))
            return false;
    }
    return true;
}

// The walk of walkAlongRay over a fresh tree's wide nodes: of a node's entered children the
// nearest is taken next without going through the stack, the others pushed.
template <class Reach, class Visit>
[[gnu::always_inline]] inline bool walkWideAlongRay(const ScalpMesh::FittedBvh& tree,
                                                    const SlabRay& ray, const Reach& reach,
                                                    const Visit& visit) {
    const WideNode* wide = tree.packed.wide.data();
    const TriangleLanes* lanes = tree.packed.lanes.data();
    RayStackEntry stack[rayStackSize];
    int top = 0;
    RayStackEntry taken{0, 0, 0.0f};
    for (;;) {
        if (taken.count == 0) {
            const WideNode& node = wide[taken.first];
            float e[wideSlots];
            int bits = wideEntries(node, ray, reach(), e) & occupiedSlots(node);
            if (bits != 0) {
                // The others pushed in slot order: the order they are taken in matters little,
                // and sorting them mispredicts.
                int nearest = __builtin_ctz(static_cast<unsigned>(bits));
                for (bits &= bits - 1; bits != 0; bits &= bits - 1) {
                    const int k = __builtin_ctz(static_cast<unsigned>(bits));
                    const int pushed = e[k] < e[nearest] ? nearest : k;
                    nearest = pushed == k ? nearest : k;
                    // A tree larger than the cache misses on most lines it reads; fetching the
                    // pushed children's now hides much of that.
                    __builtin_prefetch(node.count[pushed] == 0
                                           ? static_cast<const void*>(&wide[node.first[pushed]])
                                           : &lanes[node.first[pushed]]);
                    stack[top++] = {node.first[pushed], node.count[pushed], e[pushed]};
                }
                taken = {node.first[nearest], node.count[nearest], e[nearest]};
                continue;
            }
        } else if (!visitWideLeaf(lanes, taken.first, taken.count, ray, visit)) {
            return false;
        }
        // A box entered within the reach when pushed stays so while its entry is not beyond it.
        do {
            if (top == 0)
                return true;
            taken = stack[--top];
        } while (taken.entry > reach());
    }
}

// The walk of walkAlongRay over a fresh tree's wide nodes for a reach that stays fixed, which
// visits the same nodes and leaves in any order: the entered children are taken in slot order,
// with no entries to compare or to check again when taken. visit is that of walkAlongRay, and
// entered(node) gives the bits of wideEntries for the reach.
template <class Visit, class Entered>
[[gnu::always_inline]] inline bool walkWideWithinFixedReach(const ScalpMesh::FittedBvh& tree,
                                                            const SlabRay& ray, const Visit& visit,
                                                            const Entered& entered) {
    const WideNode* wide = tree.packed.wide.data();
    const TriangleLanes* lanes = tree.packed.lanes.data();
    struct Taken {
        uint32_t first, count;
    };
    Taken stack[rayStackSize];
    int top = 0;
    Taken taken{0, 0};
    for (;;) {
        if (taken.count == 0) {
            const WideNode& node = wide[taken.first];
            int bits = entered(node) & occupiedSlots(node);
            if (bits != 0) {
                const int next = __builtin_ctz(static_cast<unsigned>(bits));
                for (bits &= bits - 1; bits != 0; bits &= bits - 1) {
                    const int k = __builtin_ctz(static_cast<unsigned>(bits));
                    __builtin_prefetch(node.count[k] == 0
                                           ? static_cast<const void*>(&wide[node.first[k]])
                                           : &lanes[node.first[k]]);
                    stack[top++] = {node.first[k], node.count[k]};
                }
                taken = {node.first[next], node.count[next]};
                continue;
            }
        } else if (!visitWideLeaf(lanes, taken.first, taken.count, ray, visit)) {
            return false;
        }
        if (top == 0)
            return true;
        taken = stack[--top];
    }
}

// Walks a tree along the ray, children the ray enters sooner taken first, a child skipped when
// the ray misses its box grown by the margin within reach() or enters it beyond. A box entered
// within the reach when pushed stays so while its entry is not beyond the reach, so taking it
// needs no second slab test. visit(n, triangles, hits) gets the hits on each group of up to four
// triangles, and returns false to stop the walk, and then so does this function. Always inlined:
// out of line, the walk reads its caller's reach through memory.
template <class Reach, class Visit>
[[gnu::always_inline]] inline bool
walkAlongRay(const ScalpMesh::FittedBvh& tree, const std::vector<ScalpMesh::Triangle>& triangles,
             const std::vector<Vec3f>& points, const SlabRay& ray, const Reach& reach,
             const Visit& visit) {
    if (!tree.packed.wide.empty())
        return walkWideAlongRay(tree, ray, reach, visit);
    return walkBinaryAlongRay(tree, triangles, points, ray, reach, visit);
}

} // namespace velloran::detail
