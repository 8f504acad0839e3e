/*
 * Measures between the opposite corners of the box that pointBounds returns.
 */
#include "reference/scalpDiagonal.h"

#include "mesh/BoundsFit.h"

namespace velloran {

float scalpDiagonal(const ScalpMesh& scalp) {
    const Box3f box = pointBounds(scalp);
    return length(box.max - box.min);
}

} // namespace velloran
