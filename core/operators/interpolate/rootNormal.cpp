/*
 * Reads the normal directly at a valid root and searches the surface only for the others.
 */
#include "operators/interpolate/rootNormal.h"

#include "mesh/ScalpMesh.h"

#include <limits>

namespace velloran {

Vec3f rootNormal(const ScalpMesh& scalp, const StrandRoot& root, const Vec3f& position) {
    if (scalp.isValidRoot(root))
        return scalp.normalAt(root);
    const SurfacePoint closest =
        scalp.closestPoint(position, std::numeric_limits<float>::infinity());
    // A negative face means that the search found no surface point.
    if (closest.location.face < 0)
        return {0.0f, 0.0f, 0.0f};
    return scalp.normalAt(closest.location);
}

} // namespace velloran
