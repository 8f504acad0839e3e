#pragma once

#include <array>
#include <cstddef>

namespace velloran {

// A square matrix of doubles, row-major: a[row][column].
template <std::size_t N>
using SquareMatrix = std::array<std::array<double, N>, N>;

// Eigenvalues, largest first, and their eigenvectors as the columns of `vectors` in the same
// order.
template <std::size_t N>
struct SymmetricEigen {
    std::array<double, N> values{};
    SquareMatrix<N> vectors{};
};

// The eigen-decomposition of a symmetric matrix by cyclic Jacobi rotations (at most 64 sweeps;
// after them whatever has been reached is returned). Only the upper triangle's symmetry is
// assumed, nothing is checked; never throws.
SymmetricEigen<3> jacobiEigen3(const SquareMatrix<3>& a);
SymmetricEigen<4> jacobiEigen4(const SquareMatrix<4>& a);

} // namespace velloran
