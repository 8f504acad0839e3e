#pragma once

#include "strands/Vec3f.h"

namespace velloran {

// Unit direction a turned toward unit direction b by at most maxAngle radians: b when it is
// that close, a when the two are (anti)parallel so no turning plane exists.
Vec3f turnToward(const Vec3f& a, const Vec3f& b, float maxAngle);

} // namespace velloran
