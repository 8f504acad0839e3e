#pragma once

#include "brush/ToolView.h"
#include "brush/creationStrokes.h"
#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

// A path point's place on the screen; a point that did not project weighs nothing.
struct ScreenCentre {
    float x = 0.0f;
    float y = 0.0f;
    bool projected = false;
};

// The pixel positions of the points under the view.
std::vector<ScreenCentre> screenCentres(const ToolView& view, const std::vector<Vec3f>& points);

// (1 - d²)² of a position's pixel distance d from centre `index` over the radius (> 0); 0
// beyond it, for a position that does not project and for a centre that did not.
FlowStrokeWeight screenDabWeight(ToolView view, std::vector<ScreenCentre> centres, float radius);
// The same over the world distance from centre `index`.
FlowStrokeWeight worldDabWeight(std::vector<Vec3f> centres, float radius);

} // namespace velloran
