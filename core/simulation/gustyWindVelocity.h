#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

// The wind at a noise sample point: along the unit direction at the speed, both varied by
// noise of the two seeds as far as the gust in [0, 1] says. Gusts may drop the speed to 0 but
// never reverse it; a gust of 0 gives exactly direction * speed.
Vec3f gustyWindVelocity(const Vec3f& samplePoint, const Vec3f& direction, float speed, float gust,
                        uint64_t seedA, uint64_t seedB);

} // namespace velloran
