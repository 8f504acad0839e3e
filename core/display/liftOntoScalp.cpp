/*
 * Projects a point onto the scalp's surface and shifts it along the normal there; a negative face
 * index means no surface point was found.
 */
#include "display/liftOntoScalp.h"

#include "mesh/ScalpMesh.h"

#include <limits>

namespace velloran {

Vec3f liftOntoScalp(const ScalpMesh& scalp, float offset, const Vec3f& point, Vec3f* normal) {
    const SurfacePoint s = scalp.closestPoint(point, std::numeric_limits<float>::infinity());
    if (s.location.face < 0)
        return point;
    const Vec3f n = normalized(s.normal);
    if (normal)
        *normal = n;
    return s.position + n * offset;
}

} // namespace velloran
