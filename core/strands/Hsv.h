#pragma once

#include "strands/Vec3f.h"

namespace velloran {

// (hue in turns [0, 1), saturation, value) of a colour; grey colours get hue and saturation 0.
Vec3f rgbToHsv(const Vec3f& rgb);
// The colour of (hue in turns, saturation, value); hue wraps.
Vec3f hsvToRgb(const Vec3f& hsv);
// The colour with its hue turned by shift (turns) times amount clamped to [0, 1].
Vec3f shiftHue(const Vec3f& color, float shift, float amount);

} // namespace velloran
