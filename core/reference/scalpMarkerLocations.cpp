/*
 * Answers ray and closest-point queries on the scalp and passes each hit through one helper that
 * fills the caller's marker.
 */
#include "reference/scalpMarkerLocations.h"

#include "mesh/ScalpMesh.h"

#include <limits>

namespace velloran {
namespace {

void store(const SurfacePoint& hit, MarkerPoint* point) {
    // Callers that only need the yes or no pass a null point.
    if (point)
        *point = {hit.location, hit.position, 0};
}

} // namespace

bool scalpRayLocation(const ScalpMesh& scalp, const Vec3f& origin, const Vec3f& direction,
                      MarkerPoint* point) {
    if (scalp.triangles().empty())
        return false;
    SurfacePoint hit;
    if (!scalp.intersectRay(origin, direction, &hit))
        return false;
    store(hit, point);
    return true;
}

bool nearestScalpLocation(const ScalpMesh& scalp, const Vec3f& position, MarkerPoint* point) {
    if (scalp.triangles().empty())
        return false;
    const SurfacePoint hit = scalp.closestPoint(position, std::numeric_limits<float>::infinity());
    // A negative face marks a result without a location, so the marker is left as it was.
    if (hit.location.face < 0)
        return false;
    store(hit, point);
    return true;
}

} // namespace velloran
