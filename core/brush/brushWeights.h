#pragma once

#include "images/BrushFalloff.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <functional>

namespace velloran {

// Whether a brush may give any point of the axis-aligned box [lo, hi] a weight.
using BrushReachCallback = std::function<bool(const Vec3f& lo, const Vec3f& hi)>;

// The falloff's weight of a point's distance from the centre; owns a copy of the falloff (the
// ramp shared). Safe on any thread.
BrushWeightCallback sphereWeight(const Vec3f& centre, float radius, const BrushFalloff& falloff);

// The wrapped callback seen across the plane where coordinate `axis` (0 to 2) equals `plane`;
// another axis mirrors nothing. An empty callback stays empty.
BrushWeightCallback mirroredWeight(BrushWeightCallback weight, int32_t axis, float plane);
// The same for a box: both corners mirrored and re-sorted.
BrushReachCallback mirroredReach(BrushReachCallback reach, int32_t axis, float plane);

} // namespace velloran
