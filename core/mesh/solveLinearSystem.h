#pragma once

#include <array>
#include <span>

namespace velloran {

// Solves M X = B in place by Gaussian elimination with partial pivoting: `matrix` holds the m x m
// rows of M one after another and is overwritten; `rhs` holds the m rows of B (three columns)
// and receives X. Returns false, leaving both partly reduced, when a pivot is 1e-14 or less in
// magnitude. Throws std::invalid_argument when matrix does not hold rhs.size()^2 values.
bool solveLinearSystem(std::span<double> matrix, std::span<std::array<double, 3>> rhs);

} // namespace velloran
