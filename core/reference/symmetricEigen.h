#pragma once

#include <cstddef>
#include <vector>

namespace velloran {

// Eigenvalues in ascending order and, as column i of the n x n row-major `vectors`, the
// eigenvector of value i.
struct EigenDecomposition {
    std::vector<double> values;
    std::vector<double> vectors;
};

// The eigen-decomposition of a symmetric n x n row-major matrix by cyclic Jacobi rotations (at
// most 100 sweeps, until the squares above the diagonal sum below 1e-30). Equal eigenvalues keep
// their index order. Throws std::invalid_argument when the matrix does not hold n * n values.
EigenDecomposition symmetricEigen(const std::vector<double>& matrix, std::size_t n);

} // namespace velloran
