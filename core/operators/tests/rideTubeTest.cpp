#include "operators/interpolate/rideTube.h"

#include "guides/GuideTube.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

// A straight tube up z, half-width 1 along x and half-height 0.5 along y.
GuideTube straightTube(float rootBlend) {
    GuideTube tube;
    tube.points = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    tube.across = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    tube.perp = {{0, 0.5f, 0}, {0, 0.5f, 0}, {0, 0.5f, 0}};
    tube.rootBlend = rootBlend;
    return tube;
}

TEST(rideTube, EasesFromTheRootOntoTheTubeOverItsRootBlend) {
    const GuideTube tube = straightTube(0.5f);
    std::vector<Vec3f> points(5);
    // Section (0.5, 1): x 0.5, y 0.5; the strand's root sits 1 off in x.
    const Vec3f root{1.5f, 0.5f, 0.0f};
    rideTube(tube, 0.5f, 1.0f, root, points.data(), points.size());
    EXPECT_EQ(points[0], root);
    // Point 1 at fraction 0.25, half the blend: the root offset (1, 0, 0) weighs (1 - 0.5)^2.
    EXPECT_FLOAT_EQ(points[1].x, 0.5f + 0.25f);
    EXPECT_FLOAT_EQ(points[1].y, 0.5f);
    EXPECT_FLOAT_EQ(points[1].z, 0.5f);
    // From the blend on the strand is the tube's.
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_FLOAT_EQ(points[i].x, 0.5f) << i;
        EXPECT_FLOAT_EQ(points[i].z, 0.5f * float(i)) << i;
    }
}

TEST(rideTube, WithoutARootOffsetFollowsTheTubeExactly) {
    const GuideTube tube = straightTube(1.0f);
    std::vector<Vec3f> points(3);
    rideTube(tube, -1.0f, 0.0f, {-1.0f, 0.0f, 0.0f}, points.data(), points.size());
    EXPECT_EQ(points[1], (Vec3f{-1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(points[2], (Vec3f{-1.0f, 0.0f, 2.0f}));
}

} // namespace
} // namespace velloran
