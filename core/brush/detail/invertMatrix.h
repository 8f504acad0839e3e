#pragma once

#include <array>

namespace velloran::detail {

// The inverse of a column-major 4 x 4 matrix through its adjugate; false, leaving `out`
// untouched, when the determinant is not above 1e-300 in magnitude or not finite.
bool invertMatrix(const std::array<double, 16>& m, std::array<double, 16>& out);

} // namespace velloran::detail
