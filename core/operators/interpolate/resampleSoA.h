#pragma once

#include "strands/Vec3f.h"

#include <cstddef>

namespace velloran {

// Strands in split arrays: x, y and z of `count` points, blocks padded to multiples of 4 by the
// caller.

// Every point set to p.
void fillSoA(float* x, float* y, float* z, std::size_t count, const Vec3f& p);

// lengths[i] = |point i - point i - 1| for i >= 1; lengths[0] = 0.
void segmentLengths(const float* x, const float* y, const float* z, std::size_t count,
                    float* lengths);

// `samples` (at least 2) points evenly spaced by arc length along the strand (at least 2
// points), the first and last on its ends; zero-length segments repeat a point instead of
// dividing by zero. `cumulative` holds `count` floats of scratch.
void resampleSoA(const float* x, const float* y, const float* z, const float* lengths,
                 std::size_t count, std::size_t samples, Vec3f* out, float* cumulative);

} // namespace velloran
