#include "mesh/ScalpBvh.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/packedWalk.h"
#include "mesh/detail/rayWalk.h"
#include "mesh/detail/underflowingDirection.h"
#include "mesh/triangleQueries.h"
#include "strands/detail/Vec3x4.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

using detail::Candidate;
using detail::closestCandidate;
using detail::distanceLimitSquared;

constexpr int stackSize = 64;
constexpr float infinity = std::numeric_limits<float>::infinity();

// (√s + m)², the squared distance grown by the margin; s itself once it reaches FLT_MAX.
float widen(float s, float m) {
    if (!(s < FLT_MAX))
        return s;
    const float r = std::sqrt(s) + m;
    return r * r;
}

// min and max that keep the first argument when the second is NaN, and inline to one
// instruction instead of a library call.
inline float smaller(float a, float b) { return b < a ? b : a; }
inline float larger(float a, float b) { return b > a ? b : a; }

struct NodeEntry {
    uint32_t node;
    float distance;
};

// Walks the tree nearer child first (the first child on equal box distances), leaf triangles in
// their stored order. A node whose squared box distance is `beyond` the current reach is set
// aside instead; children are tested when pushed, which sets aside the same nodes as testing
// them when taken, because the reach only shrinks. visit(triangle) returns false to stop the
// walk, and then so does this function.
template <class Beyond, class SetAside, class Visit>
bool walkNearestFirst(const ScalpMesh::FittedBvh& tree, const Vec3f& p, const Beyond& beyond,
                      const SetAside& setAside, const Visit& visit) {
    const ScalpMesh::BvhTree& structure = *tree.tree;
    NodeEntry stack[stackSize];
    int top = 0;
    const auto push = [&](uint32_t node, float d) {
        if (beyond(d))
            setAside(d);
        else
            stack[top++] = {node, d};
    };
    push(0, boxDistanceSquared(tree.bounds[0], p));
    while (top > 0) {
        const NodeEntry entry = stack[--top];
        if (beyond(entry.distance)) {
            setAside(entry.distance);
            continue;
        }
        const ScalpMesh::BvhTree::Node& node = structure.nodes[entry.node];
        if (node.count == 0) {
            const float d0 = boxDistanceSquared(tree.bounds[node.first], p);
            const float d1 = boxDistanceSquared(tree.bounds[node.first + 1], p);
            if (d1 < d0) {
                push(node.first, d0);
                push(node.first + 1, d1);
            } else {
                push(node.first + 1, d1);
                push(node.first, d0);
            }
            continue;
        }
        for (uint32_t k = node.first; k < node.first + node.count; ++k)
            if (!visit(structure.triangleOrder[k]))
                return false;
    }
    return true;
}

// Walks the tree in fixed order, the second child taken before the first, skipping nodes whose
// box the ray does not `enter`. visit(triangle) returns false to stop the walk, and then so does
// this function.
template <class Enters, class Visit>
bool walkInFixedOrder(const ScalpMesh::FittedBvh& tree, const Enters& enters, const Visit& visit) {
    const ScalpMesh::BvhTree& structure = *tree.tree;
    uint32_t stack[stackSize];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const uint32_t index = stack[--top];
        if (!enters(tree.bounds[index]))
            continue;
        const ScalpMesh::BvhTree::Node& node = structure.nodes[index];
        if (node.count == 0) {
            stack[top++] = node.first;
            stack[top++] = node.first + 1;
            continue;
        }
        for (uint32_t k = node.first; k < node.first + node.count; ++k)
            if (!visit(structure.triangleOrder[k]))
                return false;
    }
    return true;
}

Vec3f inverseOf(const Vec3f& d) { return {safeInverse(d.x), safeInverse(d.y), safeInverse(d.z)}; }

} // namespace

SurfacePoint ScalpMesh::surfacePoint(int32_t triangle, float u, float v) const {
    SurfacePoint s;
    s.location = {triangle, u, v};
    const Triangle& tri = triangles_[triangle];
    s.position = blendCorners(points_[tri[0]], points_[tri[1]], points_[tri[2]], u, v);
    s.normal = normalAt(s.location);
    return s;
}

Vec3f ScalpMesh::positionAt(const StrandRoot& root) const {
    if (!isValidRoot(root))
        return {};
    const Triangle& tri = triangles_[root.face];
    return blendCorners(points_[tri[0]], points_[tri[1]], points_[tri[2]], root.u, root.v);
}

Vec3f ScalpMesh::normalAt(const StrandRoot& root) const {
    if (!isValidRoot(root))
        return {};
    const Triangle& tri = triangles_[root.face];
    return normalized(
        blendCorners(normals_[tri[0]], normals_[tri[1]], normals_[tri[2]], root.u, root.v));
}

Vec3f ScalpMesh::restPositionAt(const StrandRoot& root, const Vec3f& fallback) const {
    if (restPoints_.empty() || !isValidRoot(root))
        return fallback;
    const Triangle& tri = triangles_[root.face];
    return blendCorners(restPoints_[tri[0]], restPoints_[tri[1]], restPoints_[tri[2]], root.u,
                        root.v);
}

ScalpMesh::Uv ScalpMesh::uvAt(const StrandRoot& root) const {
    if (!isValidRoot(root) || 3 * std::size_t(root.face) + 2 >= cornerUvs_.size())
        return {0.0f, 0.0f};
    const Uv* c = &cornerUvs_[3 * std::size_t(root.face)];
    const float w = 1.0f - root.u - root.v;
    Uv uv;
    for (int k = 0; k < 2; ++k)
        uv[k] = w * c[0][k] + root.u * c[1][k] + root.v * c[2][k];
    return uv;
}

ScalpMesh::Color ScalpMesh::colorAt(const std::string& name, const StrandRoot& root) const {
    const std::vector<Color>* set = colorSet(name);
    if (!set || !isValidRoot(root) || 3 * std::size_t(root.face) + 2 >= set->size())
        return {0.0f, 0.0f, 0.0f, 0.0f};
    const Color* c = &(*set)[3 * std::size_t(root.face)];
    const float w = 1.0f - root.u - root.v;
    Color color;
    for (int k = 0; k < 4; ++k)
        color[k] = w * c[0][k] + root.u * c[1][k] + root.v * c[2][k];
    return color;
}

SurfacePoint ScalpMesh::closestPointInTree(const FittedBvh& tree, const Vec3f& p, float maxDistance,
                                           float* distance) const {
    const detail::PackedNearest best =
        detail::nearestInPacked(tree, 0, p, distanceLimitSquared(maxDistance), nullptr, 0);
    if (best.triangle < 0) {
        if (distance)
            *distance = std::sqrt(best.setAside);
        return {};
    }
    if (distance)
        *distance = std::sqrt(best.distance);
    // The candidate's position is the blend of the same corners with the same weights, so
    // surfacePoint's would be the same bits, read again from the mesh's arrays.
    SurfacePoint s;
    s.location = {best.triangle, best.weights.u, best.weights.v};
    s.position = best.position;
    s.normal = normalAt(s.location);
    return s;
}

SurfacePoint ScalpMesh::closestPointGuarded(const FittedBvh& tree, const Vec3f& p,
                                            float maxDistance, float* distance) const {
    const float m = queryMargin(tree.scale, p);
    const float limit = distanceLimitSquared(maxDistance);
    float reach = widen(limit, m);
    float bestDistance = FLT_MAX;
    float other = FLT_MAX; // nearest candidate other than the best
    int32_t best = -1;
    TriangleWeights bestWeights;
    const bool settled = walkNearestFirst(
        tree, p, [&](float d) { return d > reach; }, [&](float d) { other = smaller(other, d); },
        [&](uint32_t t) {
            const Candidate candidate = closestCandidate(points_, triangles_[t], p);
            const float d = candidate.distance;
            if (d >= bestDistance) {
                other = smaller(other, d);
                return true;
            }
            // A closest point outside its own triangle's box is a rounding artefact the margins
            // do not cover.
            if (!withinTriangleBox(candidate.position, *candidate.a, *candidate.b, *candidate.c, m))
                return false;
            other = smaller(other, bestDistance);
            bestDistance = d;
            best = static_cast<int32_t>(t);
            bestWeights = candidate.weights;
            reach = widen(smaller(limit, d), m);
            return true;
        });
    const bool found = best >= 0;
    const bool alone = !found || other > widen(bestDistance, m);
    const bool offLimit =
        limit >= FLT_MAX || !found || std::fabs(std::sqrt(bestDistance) - std::sqrt(limit)) > m;
    if (!settled || !alone || !offLimit)
        return closestPointInTree(freshBvh(), p, maxDistance, distance);
    if (limit > bestDistance) {
        if (distance)
            *distance = std::sqrt(bestDistance);
        return surfacePoint(best, bestWeights.u, bestWeights.v);
    }
    if (distance)
        *distance = std::sqrt(larger(limit, smaller(other, bestDistance)));
    return {};
}

SurfacePoint ScalpMesh::closestPoint(const Vec3f& p, float maxDistance, float* distance) const {
    if (triangles_.empty()) {
        if (distance)
            *distance = infinity;
        return {};
    }
    const FittedBvh& primary = bvh();
    if (!primary.refitted)
        return closestPointInTree(primary, p, maxDistance, distance);
    if (bvhHolder_->freshOnce.done())
        return closestPointInTree(bvhHolder_->fresh, p, maxDistance, distance);
    return closestPointGuarded(primary, p, maxDistance, distance);
}

SurfacePoint ScalpMesh::closestPoint(const Vec3f& p, float maxDistance) const {
    return closestPoint(p, maxDistance, nullptr);
}

SurfacePoint ScalpMesh::closestPointBruteForce(const Vec3f& p) const {
    float bestDistance = FLT_MAX;
    int32_t best = -1;
    TriangleWeights bestWeights;
    for (std::size_t t = 0; t < triangles_.size(); ++t) {
        const Candidate candidate = closestCandidate(points_, triangles_[t], p);
        if (candidate.distance < bestDistance) {
            bestDistance = candidate.distance;
            best = static_cast<int32_t>(t);
            bestWeights = candidate.weights;
        }
    }
    if (best < 0)
        return {};
    return surfacePoint(best, bestWeights.u, bestWeights.v);
}

bool ScalpMesh::intersectRayInTree(const FittedBvh& tree, const Vec3f& origin,
                                   const Vec3f& direction, SurfacePoint* hit, float* t) const {
    const Vec3f inverse = inverseOf(direction);
    // Boxes grown by the query margin: a ray through a vertex or an edge on a box's face would
    // otherwise be turned away from that box by the rounding of the slab test, and report a hit
    // behind the surface it passes through.
    const float m = queryMargin(tree.scale, origin);
    float nearest = FLT_MAX;
    int32_t best = -1;
    float bestU = 0.0f, bestV = 0.0f;
    walkInFixedOrder(
        tree,
        [&](const Box3f& box) {
            return rayBoxEntry(box.expanded(m), origin, inverse, nearest) != infinity;
        },
        [&](uint32_t tri) {
            const Triangle& corners = triangles_[tri];
            const RayTriangleHit h = intersectRayTriangle(origin, direction, points_[corners[0]],
                                                          points_[corners[1]], points_[corners[2]]);
            if (h.t >= 0.0f && h.t < nearest) {
                best = static_cast<int32_t>(tri);
                bestU = h.u;
                bestV = h.v;
                nearest = h.t;
            }
            return true;
        });
    if (best < 0)
        return false;
    if (hit)
        *hit = surfacePoint(best, bestU, bestV);
    if (t)
        *t = nearest;
    return true;
}

ScalpMesh::RayAnswer ScalpMesh::settleRay(const FittedBvh& tree, const Vec3f& origin,
                                          const Vec3f& direction, SurfacePoint* hit,
                                          float* t) const {
    // The walk visits the boxes grown by the margin that the ray enters before the nearest hit
    // so far plus the margin, the nearest entered child first. The order only changes how soon
    // the reach shrinks: a hit is settled only when no other lies within the margin of it.
    const Vec3f o = origin, d = direction;
    const float m = queryMargin(tree.scale, o);
    const float directionLength = length(d);
    const float along = m / directionLength; // the margin as a ray parameter
    const detail::SlabRay ray(o, d, directionLength, m);
    float nearest = FLT_MAX, second = FLT_MAX; // the nearest hit and the nearest other one
    int32_t best = -1;
    float bestU = 0, bestV = 0;
    const auto reach = [&] { return nearest < FLT_MAX ? nearest + along : FLT_MAX; };
    const auto consider = [&](uint32_t n, const uint32_t* triangles, const detail::RayHits4& h)
        __attribute__((always_inline)) {
        for (uint32_t i = 0; i < n; ++i) {
            const float ti = h.t[i];
            if (ti < 0.0f)
                continue;
            if (ti >= nearest) {
                second = smaller(second, ti);
                continue;
            }
            // A hit outside its own triangle's box is a rounding artefact the margins do not
            // cover.
            if (!(h.inBox >> i & 1))
                return false;
            second = nearest;
            nearest = ti;
            best = static_cast<int32_t>(triangles[i]);
            bestU = h.u[i];
            bestV = h.v[i];
        }
        return true;
    };
    const bool settled = detail::walkAlongRay(tree, triangles_, points_, ray, reach, consider);
    if (!settled)
        return RayAnswer::unsettled;
    if (best < 0)
        return RayAnswer::miss;
    // Clear of the triangle's edges, and no other hit within the margin.
    if (bestU < 1e-4f || bestV < 1e-4f || 1.0f - bestU - bestV < 1e-4f ||
        !(second > nearest + along))
        return RayAnswer::unsettled;
    if (t)
        *t = nearest;
    if (hit)
        *hit = surfacePoint(best, bestU, bestV);
    return RayAnswer::hit;
}

bool ScalpMesh::intersectRay(const Vec3f& origin, const Vec3f& direction, SurfacePoint* hit,
                             float* t) const {
    if (length(direction) == 0.0f) {
        const auto scaled = detail::underflowingDirection(direction);
        float scaledT = 0.0f;
        if (!scaled || !intersectRay(origin, scaled->direction, hit, &scaledT))
            return false;
        if (t)
            *t = std::ldexp(scaledT, scaled->exponent);
        return true;
    }
    if (triangles_.empty())
        return false;
    const FittedBvh& primary = bvh();
    const FittedBvh& own = !primary.refitted              ? primary
                           : bvhHolder_->freshOnce.done() ? bvhHolder_->fresh
                                                          : primary;
    // A hit clear by the margins is the one the walk in fixed order finds, on this tree or on a
    // refit, and the nearest-first walk settles it in far fewer steps. Only hits near an edge or
    // near another hit take the fixed-order walk on a tree built for these positions.
    if (const RayAnswer answer = settleRay(own, origin, direction, hit, t);
        answer != RayAnswer::unsettled)
        return answer == RayAnswer::hit;
    if (!own.refitted)
        return intersectRayInTree(own, origin, direction, hit, t);
    const FittedBvh& fresh = freshBvh();
    if (const RayAnswer answer = settleRay(fresh, origin, direction, hit, t);
        answer != RayAnswer::unsettled)
        return answer == RayAnswer::hit;
    return intersectRayInTree(fresh, origin, direction, hit, t);
}

} // namespace velloran
