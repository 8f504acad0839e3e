#pragma once

#include "strands/Vec3f.h"

namespace velloran {

// v turned by the rotation taking the unit vector a onto the unit vector b about a x b: v itself
// when they are (nearly) equal, -v when they are (nearly) opposite.
Vec3f rotateBetween(const Vec3f& a, const Vec3f& b, const Vec3f& v);

} // namespace velloran
