/*
 * Takes tangent and normal from the UV frame where there is one, else builds them from the scalp
 * normal.
 */
#include "operators/reference/uvTangentFrame.h"

#include "mesh/Mat3f.h"
#include "mesh/ScalpMesh.h"
#include "mesh/UvGrid.h"
#include "strands/StrandFrames.h"

namespace velloran {

std::array<Vec3f, 3> uvTangentFrame(const ScalpMesh& scalp, const StrandRoot& location) {
    Mat3f frame;
    float size = 0.0f;
    if (uvFrameAt(scalp, location, frame, size)) {
        const Vec3f t = frame.column(0);
        const Vec3f n = frame.column(2);
        // Both branches form the third axis by the same product, so the handedness does not depend
        // on which one ran.
        return {t, n, cross(t, n)};
    }
    const Vec3f n = scalp.normalAt(location);
    const Vec3f t = anyPerpendicular(n);
    return {t, n, cross(t, n)};
}

} // namespace velloran
