#pragma once

#include "mesh/Mat3f.h"

namespace velloran {

// Splits m into a rotation and a uniform scale (the cube root of det m) by the averaged
// inverse-transpose iteration, in doubles. Returns false, leaving the outputs untouched, when
// det m is not a positive finite number above 1e-300 (a mirror, a collapse or an overflow).
bool polarRotation(const Mat3f& m, Mat3f& rotation, float& scale);

} // namespace velloran
