/*
 * Checks the guide geometry helpers on small polylines whose answers can be worked out by hand.
 * Results are compared exactly except where a faceted surface or trigonometry makes them
 * approximate. Much of the input is degenerate: no points, one point, coincident points and a root
 * face out of range.
 */
#include "brush/guideGeometry.h"

#include "brush/BrushToolSettings.h"
#include "brushFixtures.h"
#include "strands/StrandFrames.h"

#include <gtest/gtest.h>

#include <numbers>

namespace velloran {
namespace {

TEST(guideGeometry, SegmentLengthsStartAtZero) {
    EXPECT_EQ(segmentLengths({{1, 2, 3}}), (std::vector<float>{0}));
    EXPECT_TRUE(segmentLengths({}).empty());
    EXPECT_EQ(segmentLengths({{0, 0, 0}, {0, 3, 4}, {0, 3, 5}}), (std::vector<float>{0, 5, 1}));
}

TEST(guideGeometry, TheStrengthProfileRunsByArcLength) {
    BrushParams brush;
    const std::vector<Vec3f> points{{0, 0, 0}, {0, 0, 1}, {0, 0, 4}};
    EXPECT_TRUE(strengthProfileAlong(points, brush).empty());
    Ramp ramp = linearRamp(0.0f, 2.0f);
    ramp.linear = true;
    brush.strengthProfile = std::make_shared<const Ramp>(ramp);
    // The middle point lies 1 along a length of 4, so the ramp gives 2 * 1/4 = 0.5; going by index
    // would give 1.
    EXPECT_EQ(strengthProfileAlong(points, brush), (std::vector<float>{0.0f, 0.5f, 2.0f}))
        << "unclamped";
    const std::vector<Vec3f> still{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // With no length to divide by, the profile goes by index: 0, 1/2 and 1 along the ramp.
    EXPECT_EQ(strengthProfileAlong(still, brush), (std::vector<float>{0.0f, 1.0f, 2.0f}));
    EXPECT_TRUE(strengthProfileAlong({{0, 0, 0}}, brush).empty());
}

TEST(guideGeometry, RootNormalFromTheScalpOrTheFirstSegment) {
    HierarchyGuide guide;
    guide.points = {{0, 0, 0}, {0, 2, 0}};
    EXPECT_EQ(guideRootNormal(guide, nullptr), (Vec3f{0, 1, 0}));
    const auto sphere = brushtest::unitSphere();
    guide.root = sphere->closestPoint({0, 0, 2}, 10.0f).location;
    const Vec3f normal = guideRootNormal(guide, sphere.get());
    EXPECT_GT(normal.z, 0.9f);
    // One past the last face is out of range, so the first segment's direction is used, as with no
    // scalp.
    guide.root.face = static_cast<int32_t>(sphere->triangles().size());
    EXPECT_EQ(guideRootNormal(guide, sphere.get()), (Vec3f{0, 1, 0}));
}

TEST(guideGeometry, RotateAboutAxisTurnsCounterClockwise) {
    const Vec3f turned =
        rotateAboutAxis({1, 0, 0}, {0, 0, 1}, static_cast<float>(std::numbers::pi / 2));
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
}

} // namespace
} // namespace velloran
