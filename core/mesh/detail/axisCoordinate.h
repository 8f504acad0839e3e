#pragma once

#include "strands/Vec3f.h"

namespace velloran::detail {

// The coordinate of v on axis 0 (x), 1 (y) or 2 (z), for loops over the three axes.
inline float axisCoordinate(const Vec3f& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

} // namespace velloran::detail
