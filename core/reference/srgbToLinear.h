#pragma once

namespace velloran {

// The sRGB transfer function undone, after clamping to [0, 1].
float srgbToLinear(float x);

} // namespace velloran
