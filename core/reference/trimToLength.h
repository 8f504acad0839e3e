#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

// The polyline cut where its arc length reaches `length`: the first point, then the points
// before the cut and the cut point itself; the whole polyline when it is not that long.
std::vector<Vec3f> trimToLength(const std::vector<Vec3f>& points, float length);

} // namespace velloran
