#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

// `passes` rounds of the 1/4, 1/2, 1/4 average over points 2 to n - 2, each from the round
// before; the root, its first segment and the tip stay. Fewer than 4 points are unchanged.
std::vector<Vec3f> smoothGuidePoints(std::vector<Vec3f> points, int passes);

} // namespace velloran
