/*
 * Resamples guides into rows of evenly spaced points, once along the straight segments and once
 * along a smoothed curve, and checks the returned length against the points written. The caller's
 * buffer must hold as many points as are asked for.
 */
#include "operators/interpolate/resampleGuideRow.h"

#include "guides/Guide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

// Two unit segments meeting at a right angle: 2 long, with the corner exactly halfway.
Guide bentGuide() {
    Guide guide;
    guide.points = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    return guide;
}

TEST(resampleGuideRow, SpacesSamplesAlongTheStraightSegments) {
    std::vector<Vec3f> out(5);
    const float length = resampleGuideRow(bentGuide(), 5, false, out.data());
    EXPECT_FLOAT_EQ(length, 2.0f);
    EXPECT_EQ(out[0], (Vec3f{0, 0, 0}));
    // Five samples over length 2 lie 0.5 apart, so sample 2 falls on the corner at (0, 1, 0).
    EXPECT_NEAR(out[2].y, 1.0f, 1e-6f);
    EXPECT_NEAR(out[2].x, 0.0f, 1e-6f);
    EXPECT_NEAR(out[4].x, 1.0f, 1e-6f);
}

TEST(resampleGuideRow, SmoothsOnlyGuidesOfMoreThanTwoPoints) {
    std::vector<Vec3f> out(8);
    const float smooth = resampleGuideRow(bentGuide(), 8, true, out.data());
    EXPECT_GT(std::abs(smooth - 2.0f), 0.01f) << "the curve rounds the corner";
    // Sample 3 of 8 would lie 6/7 of the way up the first segment with x at 0, so any x offset
    // comes from the curve.
    EXPECT_GT(std::abs(out[3].x), 0.01f) << "off the straight first segment";
    EXPECT_EQ(out[0], (Vec3f{0, 0, 0}));
    EXPECT_NEAR(out[7].x, 1.0f, 1e-5f) << "the curve ends on the last point";
    Guide straight;
    straight.points = {{0, 0, 0}, {0, 3, 0}};
    // Smoothing is requested, but two points have no corner to round: the length stays 3 and the
    // samples stay 3/7 apart.
    EXPECT_FLOAT_EQ(resampleGuideRow(straight, 8, true, out.data()), 3.0f);
    EXPECT_NEAR(out[1].y, 3.0f / 7.0f, 1e-6f);
}

} // namespace
} // namespace velloran
