/*
 * Checks how a view maps coordinates to pixels, hides points behind drawn depth and combines both
 * when probing a point. A probe gives 1 on the matte, 0 off it and -1 where the view can't tell.
 */
#include "reference/PreparedView.h"

#include "referenceScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

TEST(PreparedView, PixelConventions) {
    const PreparedView view = testkit::flatView(1.0f);
    EXPECT_TRUE(view.contains(0.0f, 99.99f));
    EXPECT_FALSE(view.contains(100.0f, 5.0f));
    EXPECT_FALSE(view.contains(5.0f, -0.01f));
    // In a grid 100 wide this is 2 * 100 + 3.
    EXPECT_EQ(view.pixelIndex(3.7f, 2.2f), 203u);
    // Coordinates outside are clamped to column 0 and row 99, giving 99 * 100.
    EXPECT_EQ(view.pixelIndex(-4.0f, 250.0f), 9900u);
}

TEST(PreparedView, OccludedOnlyBehindTheDrawnDepth) {
    PreparedView view = testkit::flatView(1.0f);
    // Where nothing is drawn, even the largest distance is not hidden.
    EXPECT_FALSE(view.occluded(10.0f, 10.0f, std::numeric_limits<float>::max()));
    view.depth[view.pixelIndex(10.0f, 10.0f)] = 5.0f;
    // 5 + tolerance 0.1 + 0.01 * 5 = 5.15
    EXPECT_FALSE(view.occluded(10.0f, 10.0f, 5.15f));
    EXPECT_TRUE(view.occluded(10.0f, 10.0f, 5.16f));
}

TEST(PreparedView, ProbeSaysUnseenOffOrOnWithThePlaneNormal) {
    const PreparedView on = testkit::flatView(1.0f);
    const ViewProbe hit = on.probe({0.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(hit.hit, 1);
    EXPECT_FLOAT_EQ(hit.strength, 0.8f);
    ASSERT_TRUE(hit.hasNormal);
    // Horizontal hair seen along -z lies in the plane y = 0.
    EXPECT_NEAR(std::fabs(hit.normal.y), 1.0f, 1e-6);
    EXPECT_NEAR(hit.normal.x, 0.0f, 1e-6);

    EXPECT_EQ(testkit::flatView(0.2f).probe({0.0f, 0.0f, 0.0f}, false).hit, 0);
    // Only the wide matte covers the point, so the result depends on the flag that selects it.
    PreparedView wideOnly = testkit::flatView(0.2f);
    std::fill(wideOnly.wideMatte.pixels.begin(), wideOnly.wideMatte.pixels.end(), 1.0f);
    EXPECT_EQ(wideOnly.probe({0.0f, 0.0f, 0.0f}, true).hit, 1);
    EXPECT_EQ(wideOnly.probe({0.0f, 0.0f, 0.0f}, false).hit, 0);

    EXPECT_EQ(on.probe({0.0f, 0.0f, 20.0f}, false).hit, -1); // behind the camera
    EXPECT_EQ(on.probe({9.0f, 0.0f, 0.0f}, false).hit, -1);  // off the grid
    PreparedView hidden = testkit::flatView(1.0f);
    // The probed point lands on this pixel and lies behind the new depth.
    hidden.depth[hidden.pixelIndex(50.0f, 50.0f)] = 5.0f;
    EXPECT_EQ(hidden.probe({0.0f, 0.0f, 0.0f}, false).hit, -1);

    // Without orientations the matte still decides the hit, but there is no strength or normal.
    PreparedView noField = testkit::flatView(1.0f);
    noField.field.reset();
    const ViewProbe bare = noField.probe({0.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(bare.hit, 1);
    EXPECT_EQ(bare.strength, 0.0f);
    EXPECT_FALSE(bare.hasNormal);
}

} // namespace
} // namespace velloran
