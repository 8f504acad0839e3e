#pragma once

#include "strands/Vec3f.h"

namespace velloran::detail {

// Hue, saturation and lightness as the colour builtins use them, (h, s, l) in x, y, z. Colours
// outside 0 to 1 take the branches that make the two conversions invert each other.

// Hue in [0, 1); hue and saturation 0 for a grey (a spread below 1e-6).
Vec3f rgbToHsl(const Vec3f& rgb);

// (l, l, l) when s is not above 0.
Vec3f hslToRgb(const Vec3f& hsl);

// One channel of hslToRgb at hue position t (wrapped into [0, 1)).
float hueChannel(float p, float q, float t);

// The colour with its hue turned by hueShift degrees, its saturation scaled by satScale and
// the result scaled by intensityScale.
Vec3f hsiAdjust(const Vec3f& rgb, float hueShift, float satScale, float intensityScale);

} // namespace velloran::detail
