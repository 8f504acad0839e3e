/*
 * Checks the eigenvalues and eigenvectors of symmetric matrices of any size. Values come in
 * ascending order, and vector k is column k of the row-major vector matrix. Diagonal input must
 * give exact results, while random matrices are checked against the definition of an eigenvector.
 * A matrix whose length is not n * n must throw.
 */
#include "reference/symmetricEigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace velloran {
namespace {

TEST(symmetricEigen, ADiagonalIsSortedWithAPermutation) {
    struct Case {
        std::vector<double> diagonal;
        std::vector<double> values;
        std::vector<std::size_t> source; // the unit vector of each value
    };
    // For the diagonal 3, 1, 2 the smallest value 1 stands at index 1, so the first column is unit
    // vector 1. In the second case the two 2s come from indices 0 and 2, in that order.
    const std::vector<Case> cases = {
        {{3, 1, 2}, {1, 2, 3}, {1, 2, 0}},
        {{2, -5, 2, 0}, {-5, 0, 2, 2}, {1, 3, 0, 2}}, // equal values keep their index order
        {{4, 4, 4}, {4, 4, 4}, {0, 1, 2}},
        {{7}, {7}, {0}},
    };
    for (const Case& c : cases) {
        const std::size_t n = c.diagonal.size();
        std::vector<double> matrix(n * n, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            matrix[i * n + i] = c.diagonal[i];
        const EigenDecomposition eigen = symmetricEigen(matrix, n);
        EXPECT_EQ(eigen.values, c.values);
        std::vector<double> expected(n * n, 0.0);
        // Puts the 1 of column i in row source[i]. The exact comparison also fixes the sign: a
        // column of -1 would fail.
        for (std::size_t i = 0; i < n; ++i)
            expected[c.source[i] * n + i] = 1.0;
        EXPECT_EQ(eigen.vectors, expected);
    }
}

TEST(symmetricEigen, SolvesRandomSymmetricMatrices) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> entry(-3.0, 3.0);
    for (const std::size_t n : {2u, 3u, 7u, 12u}) {
        std::vector<double> a(n * n);
        // Draws only the upper triangle and mirrors it, which makes the matrix exactly symmetric.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i; j < n; ++j)
                a[i * n + j] = a[j * n + i] = entry(random);
        const EigenDecomposition eigen = symmetricEigen(a, n);
        for (std::size_t i = 0; i + 1 < n; ++i)
            EXPECT_LE(eigen.values[i], eigen.values[i + 1]) << n;
        // Row by row, the matrix times column k must equal value k times that column. The length
        // is checked as well, because a zero column would satisfy the first condition.
        for (std::size_t k = 0; k < n; ++k) {
            double norm = 0.0;
            for (std::size_t r = 0; r < n; ++r) {
                double av = 0.0;
                for (std::size_t c = 0; c < n; ++c)
                    av += a[r * n + c] * eigen.vectors[c * n + k];
                EXPECT_NEAR(av, eigen.values[k] * eigen.vectors[r * n + k], 1e-9) << n << " " << k;
                norm += eigen.vectors[r * n + k] * eigen.vectors[r * n + k];
            }
            EXPECT_NEAR(norm, 1.0, 1e-12) << n << " " << k;
        }
    }
}

TEST(symmetricEigen, RejectsAMatrixOfTheWrongSize) {
    // Size 2 needs four entries.
    EXPECT_THROW(symmetricEigen({1, 2, 3}, 2), std::invalid_argument);
}

} // namespace
} // namespace velloran
