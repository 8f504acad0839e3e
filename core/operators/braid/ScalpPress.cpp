/*
 * Slides a point along the normal of its closest scalp point to set its height.
 */
#include "operators/braid/ScalpPress.h"

#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <limits>

namespace velloran {

void ScalpPress::apply(Vec3f& p, float w) const {
    if (!scalp || !(w > 0.0f && w < 1.0f))
        return;
    const SurfacePoint sp = scalp->closestPoint(p, std::numeric_limits<float>::infinity());
    if (sp.location.face < 0)
        return;
    const float h = dot(p - sp.position, sp.normal);
    // With lift 0.1, height 1 and weight 0.5 the new height is 0.55; a point below the lift is
    // raised to it.
    p += sp.normal * (std::max(0.0f, h - lift) * w + lift - h);
}

} // namespace velloran
