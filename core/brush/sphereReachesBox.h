#pragma once

#include "strands/Vec3f.h"

namespace velloran {

// Whether the sphere may touch the box [boxMin, boxMax]; boxes a hair beyond the radius
// (x 1.0001 + 1e-6) still count, so rounding never drops a guide on the rim.
bool sphereReachesBox(const Vec3f& centre, float radius, const Vec3f& boxMin, const Vec3f& boxMax);

} // namespace velloran
