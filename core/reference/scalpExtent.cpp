/*
 * Subtracts the corners of the pointBounds box and returns the length.
 */
#include "reference/scalpExtent.h"

#include "mesh/BoundsFit.h"

namespace velloran {

float scalpExtent(const ScalpMesh& scalp) {
    const Box3f box = pointBounds(scalp);
    return length(box.max - box.min);
}

} // namespace velloran
