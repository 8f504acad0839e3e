#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <span>

namespace velloran {

// How near (squared, in RGB) a colour must lie to a region colour, or to the segment between
// two, to belong to it: 0.1 with a little slack for float rounding.
inline constexpr float regionColourTolerance2 = 0.010000001f;

// Squared distance from the colour to the segment a-b (parameter clamped to 0..1).
float squaredDistanceToSegment(const Vec3f& colour, const Vec3f& a, const Vec3f& b);

// The region of a painted colour: the nearest region colour (the first on ties) when the colour
// lies within the tolerance of it or of a segment from it to another region colour (soft paint
// between two joins the nearer); -1 otherwise, without regions, or for a NaN red.
int32_t regionOfColour(std::span<const Vec3f> regionColours, const Vec3f& colour);

} // namespace velloran
