#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

// One value per query point blended from the 4 nearest samples by inverse squared distance; a
// query within 1e-6 of a sample takes its value, and without samples every value is 0. Not
// clamped.
std::vector<float> inverseDistanceValues(const std::vector<Vec3f>& samplePoints,
                                         const std::vector<float>& sampleValues,
                                         const std::vector<Vec3f>& queryPoints);

} // namespace velloran
