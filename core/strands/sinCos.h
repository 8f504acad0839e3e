#pragma once

#include <cstddef>

namespace velloran {

// The sine and cosine of n angles, four at a time: within 1e-7 of the exact values up to 8192
// in magnitude (std::sin's and std::cos's beyond). An angle gets the same bits wherever it sits
// in the array, alone or among others.
void sinCos(const float* angles, std::size_t n, float* sines, float* cosines);

} // namespace velloran
