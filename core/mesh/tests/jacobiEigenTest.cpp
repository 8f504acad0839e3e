/*
 * Checks the 3 x 3 and 4 x 4 symmetric eigen solvers, first on random matrices through the
 * defining properties of a decomposition, then on a diagonal matrix whose exact answer is known.
 * Eigenvectors are the columns of the result, so vectors[row][k] belongs to values[k].
 */
#include "mesh/jacobiEigen.h"

#include <gtest/gtest.h>

#include <random>

namespace velloran {
namespace {

// Draws the upper triangle and mirrors it in the same assignment, so the two halves are equal bit
// for bit.
template <std::size_t N>
SquareMatrix<N> randomSymmetric(std::mt19937& rng) {
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    SquareMatrix<N> a{};
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i; j < N; ++j)
            a[i][j] = a[j][i] = value(rng);
    return a;
}

// Checks A v = lambda v for every column, descending eigenvalues and orthonormal vectors.
template <std::size_t N>
void expectDecomposes(const SquareMatrix<N>& a, const SymmetricEigen<N>& e) {
    for (std::size_t k = 0; k < N; ++k) {
        if (k > 0) {
            EXPECT_GE(e.values[k - 1], e.values[k]);
        }
        for (std::size_t row = 0; row < N; ++row) {
            double av = 0.0;
            for (std::size_t j = 0; j < N; ++j)
                av += a[row][j] * e.vectors[j][k];
            EXPECT_NEAR(av, e.values[k] * e.vectors[row][k], 1e-10) << "column " << k;
        }
        // l also takes the value k, so this covers unit length as well as right angles between
        // columns.
        for (std::size_t l = 0; l < N; ++l) {
            double d = 0.0;
            for (std::size_t row = 0; row < N; ++row)
                d += e.vectors[row][k] * e.vectors[row][l];
            EXPECT_NEAR(d, k == l ? 1.0 : 0.0, 1e-12);
        }
    }
}

TEST(JacobiEigen, DecomposesRandomSymmetricMatrices) {
    // The fixed seed makes a failing matrix come back on the next run.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        const SquareMatrix<3> a3 = randomSymmetric<3>(rng);
        expectDecomposes(a3, jacobiEigen3(a3));
        const SquareMatrix<4> a4 = randomSymmetric<4>(rng);
        expectDecomposes(a4, jacobiEigen4(a4));
    }
}

TEST(JacobiEigen, SortsADiagonalMatrixLargestFirst) {
    const SquareMatrix<4> a = {{{1, 0, 0, 0}, {0, -2, 0, 0}, {0, 0, 5, 0}, {0, 0, 0, 3}}};
    const SymmetricEigen<4> e = jacobiEigen4(a);
    // The order is by signed value, not magnitude: -2 comes last, after 1. Column k must be the
    // unit vector of the axis its value came from, so 5, at index 2, gives column 0 a one in row
    // 2.
    const std::array<double, 4> values = {5, 3, 1, -2};
    const std::array<std::size_t, 4> axis = {2, 3, 0, 1};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(e.values[k], values[k]);
        for (std::size_t row = 0; row < 4; ++row)
            EXPECT_EQ(e.vectors[row][k], row == axis[k] ? 1.0 : 0.0);
    }
}

} // namespace
} // namespace velloran
