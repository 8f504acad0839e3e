#pragma once

#include "operators/clump/ClumpCenters.h"

#include <cstdint>
#include <vector>

namespace velloran {

// Blends each clump's axis, relative to its root, toward the mean relative shape of the
// `neighbours` (1 to 8) clumps whose anchors lie nearest (their mean from their roots) by `amount`.
// Every axis reads the others as they were before. With axis strands (the "inputPoints" case),
// clumps without one are left alone and lend no shape. Nothing below 2 clumps or at an amount
// not above 0.
void copyNeighbourShapes(std::vector<ClumpAxis>& axes, const std::vector<Vec3f>& anchors,
                         float amount, int64_t neighbours,
                         const std::vector<uint32_t>* axisStrands);

} // namespace velloran
