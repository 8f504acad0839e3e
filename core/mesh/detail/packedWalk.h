#pragma once

#include "mesh/ScalpBvh.h"
#include "mesh/triangleQueries.h"
#include "strands/detail/Vec3x4.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// The closest-point walk over a fresh tree's packed siblings, shared by the mesh's own queries
// and the searches of a region that start below the root.
namespace velloran::detail {

// The squared distance limit of a query: maxDistance² below √FLT_MAX, FLT_MAX beyond it, for
// +inf and for NaN.
inline float distanceLimitSquared(float maxDistance) {
    const float d = std::fabs(maxDistance);
    return d < 1.8446743e19f ? d * d : FLT_MAX;
}

// Squared distances from p to both boxes of a sibling pair, lane for lane the steps of
// boxDistanceSquared: the gap max(p - hi, lo - p) (the first when strictly greater), then 0 when
// it is not positive, squared, and (gx² + gy²) + gz². `qxy` is (-p.x, p.x, -p.y, p.y), `qz`
// (-p.z, p.z, -p.z, p.z).
inline void siblingDistances(const SiblingBoxes& s, Float4 qxy, Float4 qz, float& d0, float& d1) {
    const Float4 zero = broadcast(0.0f);
    const Float4 t0 = load4(s.xy[0]) + qxy;
    const Float4 t1 = load4(s.xy[1]) + qxy;
    // (gx0, gy0, gx1, gy1)
    const Float4 g = max4(max4(oddLanes(t0, t1), evenLanes(t0, t1)), zero);
    const Float4 g2 = g * g;
    const Float4 tz = load4(s.z) + qz;
    // (gz0, gz1, gz0, gz1)
    const Float4 gz = max4(max4(oddLanes(tz, tz), evenLanes(tz, tz)), zero);
    const Float4 d = (evenLanes(g2, g2) + oddLanes(g2, g2)) + gz * gz;
    float out[4];
    store4(out, d);
    d0 = out[0];
    d1 = out[1];
}

// Walks a fresh tree from node `start` nearer child first (the first child on equal box
// distances), visitLeaf(first, count) called for each leaf's entries [first, first + count) of
// the tree order. A node whose squared box distance is `beyond` the current reach is set
// aside instead; children are tested when pushed, which sets aside the same nodes as testing them
// when taken, because the reach only shrinks. Always inlined: called out of line, the walk reads
// its caller's reach through memory and runs several percent slower.
template <class Beyond, class SetAside, class VisitLeaf>
[[gnu::always_inline]] inline void
walkPackedNearestFirst(const ScalpMesh::FittedBvh& tree, uint32_t start, const Vec3f& p,
                       const Beyond& beyond, const SetAside& setAside, const VisitLeaf& visitLeaf) {
    constexpr int stackSize = 64;
    const PackedBvh& packed = tree.packed;
    struct Entry {
        uint32_t first, count;
        float distance;
    };
    Entry stack[stackSize];
    int top = 0;
    const auto push = [&](uint32_t first, uint32_t count, float d) {
        if (beyond(d))
            setAside(d);
        else
            stack[top++] = {first, count, d};
    };
    const ScalpMesh::BvhTree::Node& root = tree.tree->nodes[start];
    push(root.first, root.count, boxDistanceSquared(tree.bounds[start], p));
    const Float4 qxy = lanes(-p.x, p.x, -p.y, p.y);
    const Float4 qz = lanes(-p.z, p.z, -p.z, p.z);
    while (top > 0) {
        const Entry entry = stack[--top];
        if (beyond(entry.distance)) {
            setAside(entry.distance);
            continue;
        }
        if (entry.count == 0) {
            const SiblingBoxes& s = packed.siblings[(entry.first - 1) / 2];
            // The nearer child is taken next: fetching both children's lines now hides most of
            // a cache miss per level on a tree larger than the cache (100k triangles: 1.6 MB of
            // siblings, 3.6 MB of corners).
            for (int j = 0; j < 2; ++j)
                __builtin_prefetch(s.count[j] == 0 ? static_cast<const void*>(
                                                         &packed.siblings[(s.first[j] - 1) / 2])
                                                   : &packed.corners[3 * std::size_t{s.first[j]}]);
            float d0, d1;
            siblingDistances(s, qxy, qz, d0, d1);
            if (d1 < d0) {
                push(s.first[0], s.count[0], d0);
                push(s.first[1], s.count[1], d1);
            } else {
                push(s.first[1], s.count[1], d1);
                push(s.first[0], s.count[0], d0);
            }
            continue;
        }
        visitLeaf(entry.first, entry.count);
    }
}

// A triangle's closest point to p: weights, position and squared distance.
struct Candidate {
    TriangleWeights weights;
    Vec3f position;
    float distance;
    const Vec3f *a, *b, *c;
};

inline Candidate closestCandidate(const Vec3f* a, const Vec3f* b, const Vec3f* c, const Vec3f& p) {
    Candidate k{{}, {}, 0.0f, a, b, c};
    k.weights = closestPointOnTriangle(p, *k.a, *k.b, *k.c);
    k.position = blendCorners(*k.a, *k.b, *k.c, k.weights.u, k.weights.v);
    k.distance = lengthSquared(k.position - p);
    return k;
}

inline Candidate closestCandidate(const std::vector<Vec3f>& points, const ScalpMesh::Triangle& tri,
                                  const Vec3f& p) {
    return closestCandidate(&points[tri[0]], &points[tri[1]], &points[tri[2]], p);
}

// The candidates of up to four consecutive triangles of the tree order at once, lane k that of
// triangle k (the last one repeated in unused lanes): every Voronoi region of
// closestPointOnTriangle is tested in every lane and the first that holds taken, each lane's
// arithmetic that of closestCandidate, so the bits are the same without its branches.
struct Candidates4 {
    float u[4], v[4], distance[4];
    Vec3f position[4];
};

inline Candidates4 closestCandidates4(const Vec3f* corners, uint32_t count, const Vec3f& p) {
    const auto corner = [&](uint32_t k, int j) -> const Vec3f& {
        return corners[3 * std::size_t{k < count ? k : count - 1} + static_cast<std::size_t>(j)];
    };
    const auto gathered = [&](int j) {
        return gather(corner(0, j), corner(1, j), corner(2, j), corner(3, j));
    };
    const Vec3x4 a = gathered(0);
    const Vec3x4 b = gathered(1);
    const Vec3x4 c = gathered(2);
    const Vec3x4 q = broadcast(p);
    const Vec3x4 ab = b - a;
    const Vec3x4 ac = c - a;
    const Vec3x4 ap = q - a;
    const Float4 d1 = dot(ab, ap);
    const Float4 d2 = dot(ac, ap);
    const Vec3x4 bp = q - b;
    const Float4 d3 = dot(ab, bp);
    const Float4 d4 = dot(ac, bp);
    const Float4 vc = d4 * d1 - d3 * d2;
    const Vec3x4 cp = q - c;
    const Float4 d5 = dot(ab, cp);
    const Float4 d6 = dot(ac, cp);
    const Float4 vb = d5 * d2 - d6 * d1;
    const Float4 va = d6 * d3 - d5 * d4;
    const Float4 zero = broadcast(0.0f);
    const Float4 one = broadcast(1.0f);
    // The face, then each earlier region over it, the vertex at a last.
    const Float4 k = one / (va + vb + vc);
    Float4 u = vb * k;
    Float4 v = vc * k;
    const Float4 e43 = d4 - d3;
    const Float4 e56 = d5 - d6;
    const Float4 w = e43 / (e43 + e56);
    const Mask4 onBc = (va <= zero) & (e43 >= zero) & (e56 >= zero);
    u = select(onBc, one - w, u);
    v = select(onBc, w, v);
    const Mask4 onAc = (vb <= zero) & (d2 >= zero) & (d6 <= zero);
    u = select(onAc, zero, u);
    v = select(onAc, d2 / (d2 - d6), v);
    const Mask4 atC = (d6 >= zero) & (d6 >= d5);
    u = select(atC, zero, u);
    v = select(atC, one, v);
    const Mask4 onAb = (vc <= zero) & (d1 >= zero) & (d3 <= zero);
    u = select(onAb, d1 / (d1 - d3), u);
    v = select(onAb, zero, v);
    const Mask4 atB = (d3 >= zero) & (d3 >= d4);
    u = select(atB, one, u);
    v = select(atB, zero, v);
    const Mask4 atA = (d1 <= zero) & (d2 <= zero);
    u = select(atA, zero, u);
    v = select(atA, zero, v);
    const Float4 wa = one - u - v;
    const Vec3x4 position{wa * a.x + u * b.x + v * c.x, wa * a.y + u * b.y + v * c.y,
                          wa * a.z + u * b.z + v * c.z};
    const Vec3x4 offset = position - q;
    Candidates4 out;
    store4(out.u, u);
    store4(out.v, v);
    store4(out.distance, dot(offset, offset));
    for (int j = 0; j < 4; ++j)
        out.position[j] = laneVector(position, j);
    return out;
}

// A triangle's candidate already computed for the point searched from.
struct KnownCandidate {
    int32_t triangle = -1;
    Candidate candidate;
};

// The first triangle of a walk from `start` whose candidate is strictly nearer than every one
// before it and than the squared limit, and the nearest squared distance set aside. The `known`
// triangles' candidates are taken as given rather than computed again.
struct PackedNearest {
    int32_t triangle = -1;
    TriangleWeights weights;
    Vec3f position;
    float distance = 0.0f; // the squared limit, lowered to each triangle taken
    float setAside = std::numeric_limits<float>::infinity();
};

// Always inlined, with its leaf visit, for the same reason as the walk, and so that a caller
// without known candidates compiles to the plain walk.
[[gnu::always_inline]] inline PackedNearest
nearestInPacked(const ScalpMesh::FittedBvh& tree, uint32_t start, const Vec3f& p,
                float limitSquared, const KnownCandidate* known, int knownCount) {
    const PackedBvh& packed = tree.packed;
    const std::vector<uint32_t>& order = tree.tree->triangleOrder;
    // Locals rather than the result's members, so that the walk keeps them in registers.
    float limit = limitSquared;
    float setAside = std::numeric_limits<float>::infinity();
    int32_t best = -1;
    TriangleWeights bestWeights;
    Vec3f bestPosition;
    walkPackedNearestFirst(
        tree, start, p, [&](float d) { return d >= limit; },
        [&](float d) { setAside = d < setAside ? d : setAside; },
        [&](uint32_t first, uint32_t count) __attribute__((always_inline)) {
            // A leaf's triangles four at a time, then taken one after another in their order.
            for (uint32_t g = first; g < first + count; g += 4) {
                const uint32_t n = first + count - g < 4 ? first + count - g : 4;
                const Candidates4 lanes4 =
                    closestCandidates4(&packed.corners[3 * std::size_t{g}], n, p);
                for (uint32_t j = 0; j < n; ++j) {
                    const auto t = static_cast<int32_t>(order[g + j]);
                    int i = 0;
                    while (i < knownCount && known[i].triangle != t)
                        ++i;
                    const bool given = i < knownCount;
                    const float distance = given ? known[i].candidate.distance : lanes4.distance[j];
                    if (distance < limit) {
                        best = t;
                        bestWeights = given ? known[i].candidate.weights
                                            : TriangleWeights{lanes4.u[j], lanes4.v[j]};
                        bestPosition = given ? known[i].candidate.position : lanes4.position[j];
                        limit = distance;
                    } else {
                        setAside = distance < setAside ? distance : setAside;
                    }
                }
            }
        });
    PackedNearest result;
    result.triangle = best;
    result.weights = bestWeights;
    result.position = bestPosition;
    result.distance = limit;
    result.setAside = setAside;
    return result;
}

} // namespace velloran::detail
