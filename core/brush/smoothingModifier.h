#pragma once

namespace velloran {

struct BrushParams;

// The brush's smoothing variant for one stroke: the Shape brush smooths its tube channel, any
// other brush becomes Smooth. restoreBrushMode undoes it.
void applySmoothingModifier(BrushParams& brush);

} // namespace velloran
