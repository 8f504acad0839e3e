/*
 * Checks the voxel shell around a scalp in which hair may lie. buildHairShell sizes a grid from
 * the scalp's box and the tracer's maximum length, then views carve away voxels they see as off
 * hair. insideHairHull, the test for a single point, is also called directly, as is the rule that
 * switches the distance bound on.
 */
#include "reference/buildHairShell.h"

#include "flatScalp.h"
#include "reference/ReferenceTracer.h"
#include "referenceScene.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(buildHairShell, EveryCountIsAtLeastOneAndUnseenVoxelsAreKeptWithinReach) {
    const ScalpMesh scalp = testkit::flatSquare();
    ReferenceTracer tracer;
    // The tracer holds only a pointer, so the scalp must outlive each use of it.
    tracer.scalp = &scalp;
    tracer.options.shellResolution = 10;
    HairShell shell;
    buildHairShell(shell, tracer); // no length: the box is flat
    EXPECT_EQ(shell.countX, 10);
    EXPECT_EQ(shell.countY, 10);
    EXPECT_EQ(shell.countZ, 1);
    EXPECT_FLOAT_EQ(shell.occupiedFraction(), 1.0f);

    tracer.maxLength = 0.2f; // a view that sees none of the voxels carves none
    tracer.views.push_back(testkit::flatView(0.0f));
    // The matte is 0 everywhere and would carve each voxel it saw; moving the camera to the other
    // side puts the voxels behind it.
    tracer.views.front().camera.position = {0.0, 0.0, -10.0};
    buildHairShell(shell, tracer);
    // The side of 1 grows by 0.2 at both ends to 1.4, split into 10 voxels. The height of 0.4 then
    // needs 3 voxels of 0.14, reaching from -0.2 to 0.22.
    EXPECT_FLOAT_EQ(shell.voxelSize, 1.4f / 10.0f);
    EXPECT_EQ(shell.countZ, 3);
    EXPECT_TRUE(shell.contains({0.0f, 0.0f, 0.19f}));
    EXPECT_FALSE(shell.contains({0.0f, 0.0f, 0.25f}));  // past the grid
    EXPECT_FALSE(shell.contains({-0.75f, 0.0f, 0.0f})); // below the origin
    EXPECT_GT(shell.occupiedFraction(), 0.0f);
}

TEST(buildHairShell, TheHullGrowsByOneVoxel) {
    const ScalpMesh scalp = testkit::flatSquare();
    ReferenceTracer tracer;
    tracer.scalp = &scalp;
    tracer.maxLength = 0.1f;
    tracer.options.shellResolution = 8;
    PreparedView view = testkit::flatView(1.0f);
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x)
            view.wideMatte.pixels[static_cast<std::size_t>(y * 100 + x)] = 0.0f;
    tracer.views.push_back(view);
    HairShell shell;
    buildHairShell(shell, tracer);
    ASSERT_FLOAT_EQ(shell.voxelSize, 0.15f);
    // Voxel columns centred at x = -0.075 (hair), 0.075 (carved, next to hair), 0.225 (carved).
    EXPECT_TRUE(shell.contains({-0.075f, 0.0f, 0.0f}));
    // Carved itself, this voxel is restored by the growth because its neighbor holds hair; the
    // next one is two voxels away and stays empty.
    EXPECT_TRUE(shell.contains({0.075f, 0.0f, 0.0f}));
    EXPECT_FALSE(shell.contains({0.225f, 0.0f, 0.0f}));
}

TEST(buildHairShell, OccludedPointsAreCarvedOnlyByTheDistanceBound) {
    ReferenceTracer tracer;
    tracer.lift = 0.01f;
    PreparedView view = testkit::flatView(0.0f);
    view.depth.assign(100 * 100, 1.0f); // something right in front of the camera hides all
    tracer.views.push_back(view);
    const Vec3f p{0.0f, 0.0f, 0.0f};
    // The matte says off hair, but an occluded view is no evidence, so the point is kept.
    EXPECT_TRUE(insideHairHull(tracer, p, 0.05f));
    tracer.distanceBound = true; // bound: max(2 lift, edge 0) = 0.02 with no scalp distance
    EXPECT_FALSE(insideHairHull(tracer, p, 0.05f));
    EXPECT_TRUE(insideHairHull(tracer, p, 0.015f));
    // An infinite depth means nothing stands in front, so the zero matte counts even at distance
    // 0.
    tracer.views.front().depth.assign(100 * 100, std::numeric_limits<float>::infinity());
    tracer.distanceBound = false;
    EXPECT_FALSE(insideHairHull(tracer, p, 0.0f)); // open background carves
}

TEST(buildHairShell, DistanceBoundOption) {
    // Left at its default, the option turns the bound on for one view and off for two; 1 and 0
    // force it on or off whatever the number of views.
    GuidesFromReferenceOptions options;
    EXPECT_TRUE(usesDistanceBound(options, 1));
    EXPECT_FALSE(usesDistanceBound(options, 2));
    options.distanceBound = 1;
    EXPECT_TRUE(usesDistanceBound(options, 3));
    options.distanceBound = 0;
    EXPECT_FALSE(usesDistanceBound(options, 1));
}

} // namespace
} // namespace velloran
