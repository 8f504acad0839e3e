/*
 * Reflects points and directions across a scalp in two stages. The constructor works once on the
 * rest pose and stores each vertex's reflection as a triangle with barycentric weights, not as a
 * position. mirrorFrame later evaluates those locations on whichever pose the caller passes, so a
 * deformed scalp reflects along its own surface instead of through a flat plane. mirrorPoint and
 * mirrorDirection apply that frame, and of() shares finished mirrors by rest-pose key.
 */
#include "mesh/ScalpMirror.h"

#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/RecentCache.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr std::size_t kMirrorCacheSize = 4;
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

using MirrorCache = detail::RecentCache<std::shared_ptr<const ScalpMirror>>;

MirrorCache& mirrorCache() {
    static MirrorCache* cache =
        detail::newRegisteredCache<std::shared_ptr<const ScalpMirror>>("scalp mirrors");
    return *cache;
}

// The location that puts each vertex on a corner of its lowest-numbered triangle.
std::vector<StrandRoot> vertexLocations(const ScalpMesh& mesh) {
    std::vector<StrandRoot> locations(mesh.points().size());
    const auto& triangles = mesh.triangles();
    // Counting down lets the lowest triangle write last and win. A vertex used by no triangle
    // keeps a default StrandRoot, so the constructor tests face before using an entry.
    for (std::size_t k = triangles.size(); k-- > 0;) {
        const int32_t t = static_cast<int32_t>(k);
        locations[triangles[k][0]] = {t, 0.0f, 0.0f};
        locations[triangles[k][1]] = {t, 1.0f, 0.0f};
        locations[triangles[k][2]] = {t, 0.0f, 1.0f};
    }
    return locations;
}

// I - 2aaᵀ, a reflection only when a has unit length: (1, 0, 0) gives diag(-1, 1, 1), which
// negates x.
Mat3f outerReflection(const Vec3f& a) {
    const float c[3] = {a.x, a.y, a.z};
    Mat3f m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = (i == j ? 1.0f : 0.0f) - 2.0f * c[i] * c[j];
    return m;
}

Mat3f fromRows(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    return transpose(Mat3f::fromColumns(a, b, c));
}

} // namespace

ScalpMirror::ScalpMirror(const ScalpMesh& scalp)
    : mirrorLocations(scalp.points().size()), mirrorVertices(scalp.points().size(), -1),
      vertexCount(scalp.points().size()), triangleCount(scalp.triangles().size()),
      meshKey(scalp.restPoseKey()) {
    if (vertexCount == 0 || triangleCount == 0)
        return;
    const ScalpMesh reference =
        scalp.restPoints().empty() ? scalp : scalp.withPoints(scalp.restPoints());
    const std::vector<Vec3f>& points = reference.points();
    Vec3f lo = points.front(), hi = points.front();
    for (const Vec3f& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const float diagonal = length(hi - lo);
    // Relative to the box, so pairing does not depend on the scene's units: a diagonal of 20 gives
    // 0.002. The floor keeps the tolerance above zero when all points coincide.
    const float tolerance = 1e-4f * (diagonal < 1e-6f ? 1e-6f : diagonal);
    const float toleranceSquared = tolerance * tolerance;
    const std::vector<StrandRoot> onCorner = vertexLocations(reference);
    const PointIndex index(points);
    // Twice the plane's x: with lo.x = -3 and hi.x = 5 the sum is 2, so x = 5 lands on -3 and x =
    // 1 stays put.
    const float mirrorSum = lo.x + hi.x;

    // Each iteration writes only element j of the two arrays, so no lock is needed.
    parallelFor(
        0, points.size(),
        [&](std::size_t j) {
            const Vec3f mirrored{mirrorSum - points[j].x, points[j].y, points[j].z};
            float d2 = 0.0f;
            const std::size_t i = index.nearest(mirrored, &d2);
            if (i < points.size() && toleranceSquared >= d2 && onCorner[i].face >= 0) {
                mirrorVertices[j] = static_cast<int32_t>(i);
                mirrorLocations[j] = onCorner[i];
                return;
            }
            // No usable vertex within tolerance: mirrorVertices[j] stays -1 and the image may lie
            // inside a triangle. If this query finds nothing either, the vertex maps to its own
            // corner.
            const SurfacePoint closest = reference.closestPoint(mirrored, kNoLimit);
            mirrorLocations[j] = closest.location.face >= 0 ? closest.location : onCorner[j];
        },
        256);
}

std::shared_ptr<const ScalpMirror> ScalpMirror::of(const ScalpMesh& scalp) {
    auto& cache = mirrorCache();
    const uint64_t key = scalp.restPoseKey();
    if (auto hit = cache.find(
            [&](const std::shared_ptr<const ScalpMirror>& m) {
                return m->meshKey == key && m->matches(scalp);
            },
            false))
        return *hit;
    auto mirror = std::make_shared<const ScalpMirror>(scalp);
    cache.insert(mirror, kMirrorCacheSize);
    return mirror;
}

// Equal counts keep the vertex lookups and stored face numbers in range for mirrorFrame.
bool ScalpMirror::matches(const ScalpMesh& scalp) const {
    return vertexCount == scalp.points().size() && triangleCount == scalp.triangles().size() &&
           vertexCount != 0;
}

std::size_t ScalpMirror::mirroredCount() const {
    return static_cast<std::size_t>(std::count_if(mirrorVertices.begin(), mirrorVertices.end(),
                                                  [](int32_t v) { return v >= 0; }));
}

bool ScalpMirror::mirrorFrame(const ScalpMesh& scalp, const Vec3f& p, MirrorFrame& frame) const {
    if (!matches(scalp))
        return false;
    const SurfacePoint closest = scalp.closestPoint(p, kNoLimit);
    if (closest.location.face < 0)
        return false;
    const ScalpMesh::Triangle& tri = scalp.triangles()[closest.location.face];
    const float w[3] = {1.0f - closest.location.u - closest.location.v, closest.location.u,
                        closest.location.v};
    Vec3f Q[3], mirroredOrigin, mirroredNormal;
    // Blending the corner images keeps the result continuous across a shared edge, where the third
    // corner's weight is 0.
    for (int k = 0; k < 3; ++k) {
        const StrandRoot& location = mirrorLocations[tri[k]];
        Q[k] = scalp.positionAt(location);
        mirroredOrigin += Q[k] * w[k];
        mirroredNormal += scalp.normalAt(location) * w[k];
    }
    const Vec3f nm = normalized(mirroredNormal);
    frame.origin = closest.position;
    frame.mirroredOrigin = mirroredOrigin;

    const Vec3f& P0 = scalp.points()[tri[0]];
    const Vec3f e1 = scalp.points()[tri[1]] - P0, e2 = scalp.points()[tri[2]] - P0;
    const Vec3f n = scalp.normalAt(closest.location);
    const Vec3f f1 = Q[1] - Q[0], f2 = Q[2] - Q[0];
    const float scale = length(e1) * length(e2);
    const float det = dot(e1, cross(e2, n));
    // Thresholds scale with the triangle's edges, and a NaN fails them. Only the length of
    // cross(f1, f2) counts, because mirroring can reverse the winding.
    if (std::fabs(det) > scale * 1e-8f && length(cross(f1, f2)) > scale * 1e-6f &&
        length(nm) > 0.5f) {
        // Inverse of the matrix with columns e1, e2, n. With e1 = (2, 0, 0), e2 = (0, 1, 0), n =
        // (0, 0, 1), det is 2 and offset (1, 0, 0.5) becomes (0.5, 0, 0.5), which fromLocal turns
        // into 0.5 * f1 + 0.5 * nm.
        frame.toLocal = fromRows(cross(e2, n) / det, cross(n, e1) / det, cross(e1, e2) / det);
        frame.fromLocal = Mat3f::fromColumns(f1, f2, nm);
        return true;
    }
    // A degenerate triangle gets a plain reflection instead; for unit normals this axis carries n
    // onto nm. Equal normals leave no axis, hence the x fallback.
    Vec3f axis = normalized(n - nm);
    if (length(axis) < 0.5f)
        axis = {1.0f, 0.0f, 0.0f};
    frame.toLocal = outerReflection(axis);
    frame.fromLocal = Mat3f();
    return true;
}

Vec3f ScalpMirror::mirrorPoint(const ScalpMesh& scalp, const Vec3f& p) const {
    MirrorFrame frame;
    if (!mirrorFrame(scalp, p, frame))
        return p;
    return frame.mirroredOrigin + frame.fromLocal * (frame.toLocal * (p - frame.origin));
}

Vec3f ScalpMirror::mirrorDirection(const ScalpMesh& scalp, const Vec3f& p, const Vec3f& d) const {
    MirrorFrame frame;
    if (!mirrorFrame(scalp, p, frame))
        return d;
    // No origins are involved, and the result is not normalised: its length changes where the two
    // triangles differ in shape.
    return frame.fromLocal * (frame.toLocal * d);
}

} // namespace velloran
