/*
 * Checks the eigenvalues and the unit vector found for symmetric 3x3 matrices, given as three
 * diagonal entries and then the off-diagonal ones.
 */
#include "simulation/smallestEigenpair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(SmallestEigenpair, FindsTheFlattestDirection) {
    const Eigenpair diagonal = smallestEigenpair(3, 1, 2, 0, 0, 0);
    EXPECT_NEAR(diagonal.smallest, 1.0, 1e-12);
    EXPECT_NEAR(diagonal.middle, 2.0, 1e-12);
    // An eigenvector's sign is arbitrary, so only its size along the axis is compared.
    EXPECT_NEAR(std::abs(diagonal.vector[1]), 1.0, 1e-12);
    EXPECT_NEAR(diagonal.vector[0], 0.0, 1e-12);
    EXPECT_NEAR(diagonal.vector[2], 0.0, 1e-12);

    // Diagonal 2, 2, 1 turned 45 degrees about z: smallest along z still, middle 2.
    const Eigenpair turned = smallestEigenpair(2, 2, 1, 0.5, 0, 0);
    // The xy block, 2 on the diagonal and 0.5 beside it, has eigenvalues 1.5 and 2.5.
    EXPECT_NEAR(turned.smallest, 1.0, 1e-12);
    EXPECT_NEAR(turned.middle, 1.5, 1e-12);
    EXPECT_NEAR(std::abs(turned.vector[2]), 1.0, 1e-12);

    const Eigenpair round = smallestEigenpair(2, 2, 2, 0, 0, 0);
    // With three equal eigenvalues no direction stands out, and the zero vector says so.
    EXPECT_EQ(round.smallest, 2.0);
    EXPECT_EQ(round.middle, 2.0);
    EXPECT_EQ(round.vector, (std::array<double, 3>{0, 0, 0}));
}

} // namespace
} // namespace velloran
