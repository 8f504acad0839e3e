/*
 * Builds random systems whose solutions are known and expects the solver to replace the right-hand
 * sides with them, then expects false for singular matrices and an exception for a size mismatch.
 * multiply derives the right-hand sides from the chosen solution, so no second solver is needed as
 * a reference.
 */
#include "mesh/solveLinearSystem.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace velloran {
namespace {

using Rows = std::vector<std::array<double, 3>>;

// B = M X for a row-major m x m matrix.
Rows multiply(const std::vector<double>& M, const Rows& X) {
    const std::size_t m = X.size();
    Rows B(m, {0, 0, 0});
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < m; ++j)
            for (int c = 0; c < 3; ++c)
                B[i][c] += M[i * m + j] * X[j][c];
    return B;
}

TEST(SolveLinearSystem, RecoversKnownSolutions) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    // Size 1 keeps its random entry, since zeroing it would leave a singular matrix.
    for (std::size_t m : {1u, 2u, 7u, 40u}) {
        std::vector<double> M(m * m);
        for (double& x : M)
            x = value(rng);
        // Zeros on the diagonal force row exchanges.
        for (std::size_t i = 0; i < m && m > 1; ++i)
            M[i * m + i] = 0.0;
        Rows X(m);
        for (auto& row : X)
            row = {value(rng), value(rng), value(rng)};
        // B enters the solve as right-hand sides and is read afterwards as the solution, so X must
        // stay apart for the comparison.
        Rows B = multiply(M, X);
        ASSERT_TRUE(solveLinearSystem(M, B)) << m;
        for (std::size_t i = 0; i < m; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(B[i][c], X[i][c], 1e-9) << "size " << m << " row " << i;
    }
}

TEST(SolveLinearSystem, ReportsSingularSystems) {
    struct Case {
        std::vector<double> M;
        const char* what;
    };
    // Row-major 2 x 2 matrices: the first has determinant 1 * 4 - 2 * 2 = 0. The last is
    // invertible in exact arithmetic, yet its pivots of 1e-15 must count as zero.
    const std::vector<Case> cases = {
        {{1, 2, 2, 4}, "dependent rows"},
        {{0, 0, 0, 1}, "zero column"},
        {{1e-15, 0, 0, 1e-15}, "pivots at the threshold"},
    };
    for (Case c : cases) {
        Rows B = {{1, 1, 1}, {1, 1, 1}};
        EXPECT_FALSE(solveLinearSystem(c.M, B)) << c.what;
    }
}

TEST(SolveLinearSystem, RejectsAMatrixOfTheWrongSize) {
    // Two rows in B call for 2 * 2 = 4 matrix entries, so 5 cannot fit.
    std::vector<double> M(5, 1.0);
    Rows B(2);
    EXPECT_THROW(solveLinearSystem(M, B), std::invalid_argument);
}

} // namespace
} // namespace velloran
