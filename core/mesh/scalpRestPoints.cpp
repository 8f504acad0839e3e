/*
 * Copies one of two point arrays, chosen by whether rest points exist.
 */
#include "mesh/scalpRestPoints.h"

#include "mesh/ScalpMesh.h"

namespace velloran {

std::vector<Vec3f> scalpRestPoints(const ScalpMesh& scalp) {
    return scalp.restPoints().empty() ? scalp.points() : scalp.restPoints();
}

} // namespace velloran
