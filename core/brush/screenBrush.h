#pragma once

#include "brush/ViewProjection.h"
#include "brush/brushWeights.h"

#include <memory>

namespace velloran {

class ScalpVisibility;

// Whether a box's screen rectangle comes within radius + 1 pixels of the brush centre; a box
// crossing the eye plane is always in reach. Owns a copy of the view.
BrushReachCallback screenBrushReach(const ViewProjection& view, float x, float y, float radius);

// The falloff of a point's pixel distance from the brush centre, 0 where the visibility (may
// be null) says the scalp hides the point; asked only for points of positive weight. Owns a
// copy of the view and the falloff and shares the visibility. Safe on any thread; allocates
// nothing per call.
BrushWeightCallback screenBrushWeight(const ViewProjection& view, float x, float y, float radius,
                                      const BrushFalloff& falloff,
                                      std::shared_ptr<const ScalpVisibility> visibility);

} // namespace velloran
