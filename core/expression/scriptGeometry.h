#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

// The point at arc share s along a polyline with the given shares (ascending, from
// normalizedArcLengths): the first point for one point or s not above the first share (a NaN
// included), the last from the last share on, else the blend of the two points around s.
// (0, 0, 0) without points.
Vec3f pointAtArcShare(const Vec3f* points, const float* shares, std::uint64_t count, float s);

// The unit direction of a polyline at point k: forward at the root, backward at the tip, central
// between; (0, 1, 0) for fewer than two points or a zero difference.
Vec3f strandTangent(const Vec3f* points, std::uint64_t count, std::uint64_t k);

} // namespace velloran
