/*
 * Lays out a record's scaled axes and origin as its transform.
 */
#include "mesh/ScaleMesh.h"

#include "mesh/InstancePlacement.h"

namespace velloran {

std::array<float, 16> ScaleRecord::matrix() const {
    return transformRows(axisX, axisY, axisZ, origin);
}

} // namespace velloran
