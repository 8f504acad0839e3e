/*
 * Checks a dense linear solver that takes a row-major matrix and a right-hand side. Fixed cases
 * cover pivoting and singular input, random systems cover accuracy, and a matrix whose size does
 * not fit the right-hand side must throw. A singular system is an ordinary result, returned as an
 * empty optional.
 */
#include "reference/solveLinear.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace velloran {
namespace {

TEST(solveLinear, SolvesWithRowSwapsAndFailsOnSingularMatrices) {
    struct Case {
        std::string what;
        std::vector<double> a;
        std::vector<double> b;
        // Empty when the system must be reported as singular.
        std::optional<std::vector<double>> x;
    };
    // In the first case the rows read x1 = 3 and 2 * x0 = 4, which needs a row swap to solve. The
    // pivots 1e-301 and 1e-299 sit on either side of the limit. An empty system is solved by an
    // empty vector, not refused.
    const std::vector<Case> cases = {
        {"a zero first pivot", {0, 1, 2, 0}, {3, 4}, std::vector<double>{2, 3}},
        {"diagonal", {2, 0, 0, 0, 4, 0, 0, 0, 8}, {2, 4, 8}, std::vector<double>{1, 1, 1}},
        {"a zero column", {1, 0, 2, 2, 0, 1, 3, 0, 5}, {1, 2, 3}, std::nullopt},
        {"dependent rows", {1, 2, 2, 4}, {1, 2}, std::nullopt},
        {"a pivot below 1e-300", {1e-301, 0, 0, 1}, {1, 1}, std::nullopt},
        {"a tiny but usable pivot", {1e-299, 0, 0, 1}, {1e-299, 1}, std::vector<double>{1, 1}},
        {"nothing to solve", {}, {}, std::vector<double>{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(solveLinear(c.a, c.b), c.x) << c.what;
}

TEST(solveLinear, SolvesRandomSystems) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    for (const std::size_t n : {1u, 4u, 7u}) {
        std::vector<double> a(n * n);
        std::vector<double> x(n);
        for (double& v : a)
            v = entry(random);
        for (double& v : x)
            v = entry(random);
        // The right-hand side is built from a known x, so the solver has to find that x again.
        std::vector<double> b(n, 0.0);
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t c = 0; c < n; ++c)
                b[r] += a[r * n + c] * x[c];
        const std::optional<std::vector<double>> solved = solveLinear(a, b);
        ASSERT_TRUE(solved.has_value()) << n;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR((*solved)[i], x[i], 1e-10) << n << " " << i;
    }
}

TEST(solveLinear, RejectsAMatrixOfTheWrongSize) {
    // Two right-hand values need four matrix entries.
    EXPECT_THROW(solveLinear({1, 2, 3}, {1, 2}), std::invalid_argument);
}

} // namespace
} // namespace velloran
