#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

// count points at even arc length along the polyline, the first input point first; a copy for
// fewer than 2 points or a count below 2.
std::vector<Vec3f> resampleByLength(const std::vector<Vec3f>& points, int count);

} // namespace velloran
