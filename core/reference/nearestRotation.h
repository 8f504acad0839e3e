#pragma once

#include "reference/Mat3d.h"

namespace velloran {

// The orthogonal factor of the polar decomposition of m, by at most 50 steps of
// X = (X + X^-T) / 2 that stop once no entry changes by 1e-14 or more. A proper rotation when
// the determinant of m is positive; m must not be singular.
Mat3d nearestRotation(const Mat3d& m);

} // namespace velloran
