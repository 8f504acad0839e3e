#pragma once

#include "reference/FlowArrowSample.h"

#include <vector>

namespace velloran {

struct ReferenceView;

// Samples along the view's flow arrows (points scaled by `scale`, one per pixel of length at
// the segment's (j + 0.5) / n), then one per painted pixel of a 4-channel direction image
// (resized to the grid): the long axis of the painted shape around it, directed from dark to
// light when the shading says so clearly.
std::vector<FlowArrowSample> flowArrowSamples(const ReferenceView& view, float scale, int width,
                                              int height);

} // namespace velloran
