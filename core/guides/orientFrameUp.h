#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

// A unit direction across the guide and along the surface: the normal crossed with the part of
// (last - first), else of (second - first), across the normal. The fallback when neither part
// is clear of the normal, with fewer than 2 points or a zero normal.
Vec3f orientFrameUp(const std::vector<Vec3f>& points, const Vec3f& normal, const Vec3f& fallback);

// The unit direction from the first point to the second; (0, 1, 0) for fewer than 2 points.
Vec3f rootDirection(const std::vector<Vec3f>& points);

} // namespace velloran
