/*
 * Compares two scalps by the boxes of their points and derives the move and uniform scale from one
 * to the other.
 */
#include "mesh/BoundsFit.h"

#include "mesh/ScalpMesh.h"

namespace velloran {

Box3f pointBounds(const ScalpMesh& scalp) {
    Box3f box;
    for (const Vec3f& p : scalp.points())
        box.extend(p);
    return box;
}

BoundsFit boundsFit(const ScalpMesh& a, const ScalpMesh& b) {
    // An empty box runs from FLT_MAX to -FLT_MAX, so its diagonal would overflow to infinity.
    if (a.points().empty() || b.points().empty())
        return {};
    const Box3f boxA = pointBounds(a);
    const Box3f boxB = pointBounds(b);
    const float diagonalA = length(boxA.max - boxA.min);
    const float diagonalB = length(boxB.max - boxB.min);
    BoundsFit fit;
    fit.from = (boxA.min + boxA.max) * 0.5f;
    fit.to = (boxB.min + boxB.max) * 0.5f;
    fit.scale = diagonalA > 0.0f ? diagonalB / diagonalA : 1.0f;
    return fit;
}

} // namespace velloran
