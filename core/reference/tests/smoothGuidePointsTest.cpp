/*
 * Checks the repeated smoothing of a guide, in which the first two points and the last one stay
 * fixed.
 */
#include "reference/smoothGuidePoints.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(SmoothGuidePoints, KeepsShortAndStraightGuides) {
    const std::vector<Vec3f> three = {{0, 0, 0}, {1, 5, 0}, {2, 0, 0}};
    // With three points those fixed ones are the whole guide, so even a sharp bend remains.
    EXPECT_EQ(smoothGuidePoints(three, 3), three);
    const std::vector<Vec3f> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    EXPECT_EQ(smoothGuidePoints(line, 4), line);
}

TEST(SmoothGuidePoints, AveragesFromThePreviousPassAndKeepsTheRootSegment) {
    const std::vector<Vec3f> bent = {{0, 0, 0}, {0, 1, 0}, {4, 2, 0}, {0, 3, 0}, {0, 4, 0}};
    const std::vector<Vec3f> once = smoothGuidePoints(bent, 1);
    EXPECT_EQ(once[0], bent[0]);
    EXPECT_EQ(once[1], bent[1]);
    EXPECT_EQ(once[4], bent[4]);
    // Weights are 1/4, 1/2, 1/4: x = (0 + 2 * 4 + 0) / 4 = 2. Point 3 gets (4 + 0 + 0) / 4 = 1,
    // where the new point 2 would give 0.5.
    EXPECT_EQ(once[2], (Vec3f{2.0f, 2.0f, 0.0f}));
    EXPECT_EQ(once[3], (Vec3f{1.0f, 3.0f, 0.0f})); // from the old point 2, not the new one
    EXPECT_EQ(smoothGuidePoints(bent, 2), smoothGuidePoints(once, 1));
    EXPECT_EQ(smoothGuidePoints(bent, 0), bent);
}

} // namespace
} // namespace velloran
