#pragma once

#include <optional>
#include <span>
#include <vector>

namespace velloran {

// x with A x = b for the n x n row-major A and n values of b, by Gaussian elimination with
// partial pivoting (the first row of the largest magnitude on ties); nothing when a pivot is
// below 1e-300 in magnitude. Throws std::invalid_argument when A does not hold n * n values.
std::optional<std::vector<double>> solveLinear(std::vector<double> a, std::vector<double> b);

// The same in the caller's buffers for hot loops: `a` and `b` are overwritten, `x` (n values)
// receives the solution; false when a pivot is too small. The sizes are not checked.
bool solveLinear(std::span<double> a, std::span<double> b, std::span<double> x);

} // namespace velloran
