#pragma once

#include "strands/Vec3f.h"

#include <cstddef>

namespace velloran {

// Scales the points about the first toward the target length, never more than doubling them;
// nothing for fewer than two points, a length of at most 1e-8 or a target of at most 0.
void scaleToLength(Vec3f* points, std::size_t count, float target);

// The same on a strand in split arrays, whose segment lengths (element i from point i - 1 to i)
// give its length and are scaled with it.
void scaleToLength(float* x, float* y, float* z, float* lengths, std::size_t count, float target);

} // namespace velloran
