#pragma once

#include "mesh/Mat3f.h"
#include "strands/Vec3f.h"

namespace velloran {

// The rotation turning by angles.x degrees about the unit axis x, then angles.y about y, then
// angles.z about z; the axes stay fixed. The columns are the images of the world axes.
Mat3f eulerRotation(const Vec3f& angles, const Vec3f& x, const Vec3f& y, const Vec3f& z);

} // namespace velloran
