/*
 * Checks the two kernels that turn a distance from a dab centre into a weight, one measured in
 * pixels and one in world units. Both are called with a point and the index of a path centre, and
 * both fall off as (1 - t²)², where t is distance over radius. Screen centres are projected once
 * by screenCentres and then handed to the kernel together with the view.
 */
#include "brush/dabWeightKernels.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(dabWeightKernels, ScreenWeightsFallOffAndPointsWithoutAPixelWeighNothing) {
    const ToolView view = brushtest::frontView();
    // The origin lands on the centre pixel; z = 9 lies behind the camera.
    const std::vector<Vec3f> path{{0, 0, 0}, {0, 0, 9}};
    const std::vector<ScreenCentre> centres = screenCentres(view, path);
    ASSERT_TRUE(centres[0].projected);
    EXPECT_FALSE(centres[1].projected);
    EXPECT_NEAR(centres[0].x, 32.0f, 1e-3f);
    const FlowStrokeWeight weight = screenDabWeight(view, centres, 10.0f);

    Vec3f halfway;
    float x = 0.0f, y = 0.0f;
    Vec3f origin, direction;
    // Pixel 37 is 5 pixels from the centre pixel 32, so with radius 10 t is 0.5 and the weight (1
    // - 0.25)² = 0.5625. The point is where that pixel's ray meets the plane z = 0.
    ASSERT_TRUE(view.ray(37.0f, 32.0f, &origin, &direction));
    halfway = origin + direction * (-origin.z / direction.z);
    ASSERT_TRUE(view.project(halfway, &x, &y));
    EXPECT_NEAR(weight({0, 0, 0}, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(weight(halfway, 0), 0.5625f, 1e-3f) << "(1 - 0.5²)²";
    EXPECT_EQ(weight({1, 0, 0}, 0), 0.0f) << "beyond the radius";
    EXPECT_EQ(weight({0, 0, 9}, 0), 0.0f) << "a point without a pixel";
    // The old kernel put an unprojected centre at pixel (0, 0) and combed arrows there.
    ASSERT_TRUE(view.ray(0.5f, 0.5f, &origin, &direction));
    const Vec3f corner = origin + direction * (-origin.z / direction.z);
    EXPECT_EQ(weight(corner, 1), 0.0f);
    EXPECT_EQ(weight({0, 0, 0}, 1), 0.0f);
}

TEST(dabWeightKernels, WorldWeightsFallOffOverTheRadius) {
    const FlowStrokeWeight weight = worldDabWeight({{0, 0, 0}, {1, 0, 0}}, 0.5f);
    EXPECT_EQ(weight({0, 0, 0}, 0), 1.0f);
    EXPECT_NEAR(weight({0.25f, 0, 0}, 0), 0.5625f, 1e-6f);
    // The radius itself is already outside: t = 1 gives exactly 0.
    EXPECT_EQ(weight({0.5f, 0, 0}, 0), 0.0f);
    EXPECT_EQ(weight({1, 0, 0}, 1), 1.0f);
    EXPECT_EQ(weight({0, 0, 0}, 1), 0.0f);
}

} // namespace
} // namespace velloran
