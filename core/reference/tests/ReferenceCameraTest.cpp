/*
 * Checks the projection arithmetic of ReferenceCamera on one camera whose expected pixels can be
 * worked out by hand. Each test starts from shiftedFrontCamera. Cropped and scaled cameras are not
 * compared with fixed numbers but with the projections of the camera they were made from.
 */
#include "reference/ReferenceCamera.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Looking down -z from (0, 0, 10), a 400 x 300 photo, focal 500, principal point shifted.
ReferenceCamera shiftedFrontCamera() {
    ReferenceCamera camera;
    camera.position = {0.0, 0.0, 10.0};
    camera.focalPx = 500.0;
    camera.imageWidth = 400.0;
    camera.imageHeight = 300.0;
    camera.principalOffsetX = 6.0;
    camera.principalOffsetY = -4.0;
    return camera;
}

TEST(ReferenceCamera, ProjectsAheadToThePrincipalPoint) {
    const ReferenceCamera camera = shiftedFrontCamera();
    float x = 0.0f, y = 0.0f, depth = 0.0f;
    ASSERT_TRUE(camera.project({0.0f, 0.0f, 0.0f}, x, y, &depth));
    // Image centre plus offset: 400 / 2 + 6 = 206 and 300 / 2 - 4 = 146.
    EXPECT_FLOAT_EQ(x, 206.0f);
    EXPECT_FLOAT_EQ(y, 146.0f);
    EXPECT_FLOAT_EQ(depth, 10.0f);
    // At depth 5 one unit spans 500 / 5 = 100 pixels. The depth argument may be left out.
    ASSERT_TRUE(camera.project({1.0f, 1.0f, 5.0f}, x, y));
    EXPECT_FLOAT_EQ(x, 306.0f); // right is +x
    EXPECT_FLOAT_EQ(y, 46.0f);  // up is +y, photo y grows down
}

TEST(ReferenceCamera, BehindOrAtTheCentreDoesNotProject) {
    const ReferenceCamera camera = shiftedFrontCamera();
    // Depths of -2 and 0. A refused point must leave the caller's values alone, which the -7 start
    // values reveal.
    for (const Vec3f& p : {Vec3f{0.0f, 0.0f, 12.0f}, Vec3f{0.0f, 0.0f, 10.0f}}) {
        float x = -7.0f, y = -7.0f, depth = -7.0f;
        EXPECT_FALSE(camera.project(p, x, y, &depth));
        EXPECT_EQ(x, -7.0f);
        EXPECT_EQ(depth, -7.0f);
    }
}

TEST(ReferenceCamera, EyeAndAxes) {
    ReferenceCamera camera = shiftedFrontCamera();
    EXPECT_EQ(camera.eye(), (Vec3f{0.0f, 0.0f, 10.0f}));
    // Not symmetric, so rows and columns can be told apart: the axes are the columns, and column 0
    // is (0, -1, 0).
    camera.rotation = {{{0.0, 1.0, 0.0}, {-1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}};
    EXPECT_EQ(camera.axis(0), (Vec3f{0.0f, -1.0f, 0.0f}));
    EXPECT_EQ(camera.axis(1), (Vec3f{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(camera.axis(2), (Vec3f{0.0f, 0.0f, 1.0f}));
}

TEST(ReferenceCamera, CroppedShiftsAndScaledScalesProjections) {
    const ReferenceCamera camera = shiftedFrontCamera();
    const ReferenceCamera crop = camera.cropped(30.0, 20.0, 100.0, 80.0);
    const ReferenceCamera half = camera.scaled(0.5);
    EXPECT_EQ(crop.imageWidth, 100.0);
    EXPECT_EQ(half.imageHeight, 150.0);
    // The first point lands at x = 206 - 30 = 176 in a crop 100 wide and must still project, so
    // the image size does not clip.
    for (const Vec3f& p : {Vec3f{0.0f, 0.0f, 0.0f}, Vec3f{1.5f, -2.0f, 1.0f}}) {
        float x = 0.0f, y = 0.0f, cx = 0.0f, cy = 0.0f, hx = 0.0f, hy = 0.0f;
        ASSERT_TRUE(camera.project(p, x, y));
        ASSERT_TRUE(crop.project(p, cx, cy));
        ASSERT_TRUE(half.project(p, hx, hy));
        EXPECT_NEAR(cx, x - 30.0f, 1e-4);
        EXPECT_NEAR(cy, y - 20.0f, 1e-4);
        EXPECT_NEAR(hx, 0.5f * x, 1e-4);
        EXPECT_NEAR(hy, 0.5f * y, 1e-4);
    }
}

} // namespace
} // namespace velloran
