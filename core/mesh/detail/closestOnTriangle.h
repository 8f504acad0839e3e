#pragma once

#include "mesh/ScalpMesh.h"
#include "mesh/SurfacePoint.h"
#include "mesh/triangleQueries.h"

#include <cstddef>

namespace velloran::detail {

// The closest point of one triangle of the mesh: its location and position; the normal is left
// zero. The triangle index must be in range.
inline SurfacePoint closestOnTriangle(const ScalpMesh& mesh, const Vec3f& p, size_t triangle) {
    const auto& tri = mesh.triangles()[triangle];
    const auto& points = mesh.points();
    const Vec3f& a = points[static_cast<size_t>(tri[0])];
    const Vec3f& b = points[static_cast<size_t>(tri[1])];
    const Vec3f& c = points[static_cast<size_t>(tri[2])];
    const TriangleWeights w = closestPointOnTriangle(p, a, b, c);
    SurfacePoint result;
    result.location = {static_cast<int32_t>(triangle), w.u, w.v};
    result.position = blendCorners(a, b, c, w.u, w.v);
    return result;
}

} // namespace velloran::detail
