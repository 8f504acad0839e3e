#include "app/render/CameraToolView.h"

#include "app/render/OrbitCamera.h"

#include "renderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::app {
namespace {

TEST(CameraToolViewTest, AViewWithoutSizeIsAllZero) {
    for (const auto& [width, height] : {std::pair{0, 360}, std::pair{640, -1}, std::pair{0, 0}}) {
        const ToolView view = viewProjection(OrbitCamera(), width, height);
        EXPECT_FALSE(view.hasSize) << width << " x " << height;
        EXPECT_FALSE(view.invertible);
        EXPECT_FALSE(view.hasViewpoint);
        EXPECT_EQ(view.width, 0.0);
        EXPECT_EQ(view.height, 0.0);
        EXPECT_EQ(view.matrix, (std::array<double, 16>{}));
    }
}

TEST(CameraToolViewTest, TheTargetIsAtTheCentrePixelOnTheEyesRay) {
    const OrbitCamera camera;
    const ToolView view = viewProjection(camera, 640, 360);
    ASSERT_TRUE(view.hasSize);
    EXPECT_EQ(view.width, 640.0);
    EXPECT_EQ(view.height, 360.0);
    float x = 0;
    float y = 0;
    ASSERT_TRUE(view.project(camera.target, &x, &y));
    EXPECT_NEAR(x, 320.0f, 1e-3f);
    EXPECT_NEAR(y, 180.0f, 1e-3f);

    Vec3f origin;
    Vec3f direction;
    ASSERT_TRUE(view.ray(320.0f, 180.0f, &origin, &direction));
    const Vec3f towardTarget = normalized(camera.target - camera.eye());
    expectNear(direction, towardTarget, 1e-4f);
    // The ray starts on the near plane, a hundredth of the distance in front of the eye.
    expectNear(origin, camera.eye() + towardTarget * 0.1f, 1e-3f);
    Vec3f eye;
    bool orthographic = true;
    ASSERT_TRUE(view.viewpoint(&eye, &direction, &orthographic));
    EXPECT_FALSE(orthographic);
    expectNear(eye, camera.eye(), 1e-3f);
}

TEST(CameraToolViewTest, ScreenAxesFollowTheCamerasRightAndUp) {
    OrbitCamera camera;
    camera.target = {1, -2, 0.5f};
    camera.yaw = -70;
    camera.pitch = 35;
    const ToolView view = viewProjection(camera, 800, 400);
    const QMatrix4x4 m = camera.view();
    const Vec3f right{m(0, 0), m(0, 1), m(0, 2)};
    const Vec3f up{m(1, 0), m(1, 1), m(1, 2)};
    float x = 0;
    float y = 0;
    // Pixel y grows upward from the bottom edge; half a unit at the target spans as many pixels
    // across as up, the view height over the visible height at the target's depth.
    const float span = 0.5f * 400.0f / (2.0f * 10.0f * std::tan(20.0f * 3.1415927f / 180.0f));
    ASSERT_TRUE(view.project(camera.target + right * 0.5f, &x, &y));
    EXPECT_NEAR(x, 400.0f + span, 0.05f);
    EXPECT_NEAR(y, 200.0f, 0.01f);
    ASSERT_TRUE(view.project(camera.target + up * 0.5f, &x, &y));
    EXPECT_NEAR(x, 400.0f, 0.01f);
    EXPECT_NEAR(y, 200.0f + span, 0.05f);
}

} // namespace
} // namespace velloran::app
