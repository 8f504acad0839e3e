#pragma once

#include "strands/Ramp.h"

namespace velloran {

// How a Curve node runs its ramp between the keys.
enum class ShapeCurveInterpolation : int { smooth = 0, ease = 1, linear = 2 };

// The ramp run backwards when flipped, its y mapped to min + (max - min) y. Ease samples it at
// 65 even positions, each interval a smoothstep between its keys; smooth and linear keep the
// keys (a ramp without keys stays without, reading 1).
Ramp shapeCurve(const Ramp& curve, ShapeCurveInterpolation interpolation, bool flip, float min,
                float max);

} // namespace velloran
