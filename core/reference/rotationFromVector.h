#pragma once

#include "reference/Mat3d.h"

namespace velloran {

// The right-handed rotation by |v| radians about v / |v| (Rodrigues); the identity when |v| is
// below 1e-15.
Mat3d rotationFromVector(const Vec3d& v);

} // namespace velloran
