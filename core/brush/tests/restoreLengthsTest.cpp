/*
 * Checks restoreLengths on hand-worked polylines, where each output point is placed from the
 * output point before it, so an early shift carries on into the later ones.
 */
#include "brush/restoreLengths.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(restoreLengths, EachSegmentTakesItsLengthTowardTheReshapedPoint) {
    const std::vector<Vec3f> shortened = restoreLengths({{0, 0, 0}, {0, 0, 2}}, {0, 1});
    EXPECT_EQ(shortened, (std::vector<Vec3f>{{0, 0, 0}, {0, 0, 1}}));

    const auto out = restoreLengths({{0, 0, 0}, {3, 4, 0}, {3, 4, 0}}, {0, 1, 2});
    EXPECT_NEAR(out[1].x, 0.6f, 1e-6f);
    EXPECT_NEAR(out[1].y, 0.8f, 1e-6f);
    EXPECT_NEAR(out[2].x, 1.8f, 1e-6f) << "aimed at the reshaped point, not along its segment";
    EXPECT_NEAR(out[2].y, 2.4f, 1e-6f);

    // Point 1 comes out at (0, 0, 1), just where input point 2 lies; the input segment from z 3
    // down to z 1 then gives the direction, hence z 0.
    const auto onTop = restoreLengths({{0, 0, 0}, {0, 0, 3}, {0, 0, 1}}, {0, 1, 1});
    EXPECT_EQ(onTop[2], (Vec3f{0, 0, 0}))
        << "a point on the previous output point takes its input segment's direction";
    EXPECT_TRUE(restoreLengths({}, {}).empty());
}

} // namespace
} // namespace velloran
