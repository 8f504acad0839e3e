/*
 * Checks the residuals a ResectionProblem computes for point pairs under a pinhole camera,
 * including points at or behind the camera plane, and the empty problem.
 */
#include "reference/ResectionProblem.h"

#include "reference/sumOfSquares.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

// A camera at the origin looking down +z (identity rotation), focal length 100.
ResectionProblem problemOf(std::vector<PointPair> pairs) {
    ResectionProblem problem;
    problem.pairs = std::move(pairs);
    problem.centerX = 50;
    problem.centerY = 40;
    problem.behindPenalty = 777;
    return problem;
}

TEST(ResectionProblem, ResidualsAreProjectedMinusObserved) {
    PinholeCamera camera;
    camera.focalPx = 100;
    const ResectionProblem problem = problemOf(
        {{60, 40, {0.5, 0, 5}}, {50, 30, {0, -0.2, 2}}, {0, 0, {1, 1, 0}}, {0, 0, {1, 1, -3}}});
    // Each pair yields an x and then a y residual: 100 * 0.5 / 5 + 50 - 60 = 0. Depths 0 and -3
    // cannot be projected, so both residuals of those pairs become the penalty.
    EXPECT_EQ(problem.residuals(camera), (std::vector<double>{0, 0, 0, 0, 777, 777, 777, 777}));
    EXPECT_FALSE(problem.allInFront(camera));

    // Moving the points 10 along z gives depths 15, 12, 10 and 7, so no penalty is left. Index 3
    // is the second pair's y, index 6 the fourth pair's x.
    camera.translation = {0, 0, 10};
    const std::vector<double> shifted = problem.residuals(camera);
    ASSERT_EQ(shifted.size(), 8u);
    EXPECT_DOUBLE_EQ(shifted[0], 100 * 0.5 / 15 + 50 - 60);
    EXPECT_DOUBLE_EQ(shifted[3], 100 * -0.2 / 12 + 40 - 30);
    EXPECT_DOUBLE_EQ(shifted[6], 100 * 1.0 / 7 + 50);
    EXPECT_TRUE(problem.allInFront(camera));
}

TEST(ResectionProblem, AnEmptyProblemHasNoResidualsAndEverythingInFront) {
    const ResectionProblem problem;
    EXPECT_EQ(problem.behindPenalty, 10000.0);
    EXPECT_TRUE(problem.residuals(PinholeCamera{}).empty());
    EXPECT_TRUE(problem.allInFront(PinholeCamera{}));
    EXPECT_EQ(sumOfSquares(std::vector<double>{}), 0.0);
    EXPECT_EQ(sumOfSquares(std::vector<double>{3, -4}), 25.0);
}

} // namespace
} // namespace velloran
