#pragma once

#include "reference/PinholeCamera.h"

namespace velloran {

// The camera at `eye` looking at `target`, rolled by `roll` radians, with up towards +y (+z
// when the view is within about 18 degrees of the y axis). Always a proper rotation.
PinholeCamera lookAtCamera(const Vec3d& eye, const Vec3d& target, double roll, double focalPx);

} // namespace velloran
