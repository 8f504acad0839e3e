#include "operators/reference/uvTangentFrame.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"

#include <cmath>

namespace velloran {

Vec3f uvTangent(const ScalpMesh& scalp, int32_t triangle) {
    const auto& uvs = scalp.cornerUvs();
    const std::size_t corner = static_cast<std::size_t>(triangle) * 3;
    if (triangle < 0 || uvs.size() < corner + 3)
        return {};
    const ScalpMesh::Triangle& t = scalp.triangles()[static_cast<std::size_t>(triangle)];
    const auto& points = scalp.points();
    const Vec3f e1 =
        points[static_cast<std::size_t>(t[1])] - points[static_cast<std::size_t>(t[0])];
    const Vec3f e2 =
        points[static_cast<std::size_t>(t[2])] - points[static_cast<std::size_t>(t[0])];
    const float du1 = uvs[corner + 1][0] - uvs[corner][0];
    const float dv1 = uvs[corner + 1][1] - uvs[corner][1];
    const float du2 = uvs[corner + 2][0] - uvs[corner][0];
    const float dv2 = uvs[corner + 2][1] - uvs[corner][1];
    const float det = du1 * dv2 - du2 * dv1;
    if (!(std::fabs(det) > 1e-12f))
        return {};
    return (e1 * dv2 - e2 * dv1) / det;
}

std::array<Vec3f, 3> uvTangentFrame(const ScalpMesh& scalp, const StrandRoot& location) {
    const Vec3f n = scalp.normalAt(location);
    const Vec3f g = uvTangent(scalp, location.face);
    Vec3f t = g - n * dot(n, g);
    t = length(t) > 1e-9f ? normalized(t) : anyPerpendicular(n);
    return {t, n, cross(t, n)};
}

} // namespace velloran
