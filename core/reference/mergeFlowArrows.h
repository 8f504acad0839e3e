#pragma once

#include "reference/FlowArrowSample.h"

#include <vector>

namespace velloran {

struct PreparedView;

// Blends the arrows' orientations (Gaussian of tensorSpread pixels) into a changed copy of the
// view's field when it has the grid's size, replacing the view's pointer, and writes the
// directed arrows' direction and agreement (spread pixels) into arrowDirections. Nothing for no
// samples.
void mergeFlowArrows(PreparedView& view, const std::vector<FlowArrowSample>& samples, float spread,
                     float tensorSpread);

} // namespace velloran
