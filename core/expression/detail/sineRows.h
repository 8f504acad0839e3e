#pragma once

namespace velloran::detail {

// Replaces each of the n values x by static_cast<float>(std::sin(static_cast<double>(x)))
// (cosineRows: std::cos), bit for bit, four at a time: a double-precision sine whose error
// interval rounds to a single float gives that float, which the library's sine rounds to as
// well; any other value, and any beyond 2^19 in magnitude or not finite, goes to the library.
void sineRows(float* values, int n);
void cosineRows(float* values, int n);

} // namespace velloran::detail
