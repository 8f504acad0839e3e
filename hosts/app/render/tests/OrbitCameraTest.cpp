/*
 * Checks OrbitCamera's arithmetic against values worked out by hand. Most tests start from the
 * default camera (distance 10, yaw 30, pitch 20, field of view 40 degrees), which the first test
 * pins down, so a changed default also upsets the numbers further on. The last test covers
 * arguments that must be refused whole, leaving a camera that still works.
 */
#include "app/render/OrbitCamera.h"

#include <QVector4D>

#include "renderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace velloran::app {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Compares exactly, since a refused move must not touch a field; a NaN that slipped in fails as
// well, because it equals nothing.
void expectSameCamera(const OrbitCamera& a, const OrbitCamera& b) {
    EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.distance, b.distance);
    EXPECT_EQ(a.yaw, b.yaw);
    EXPECT_EQ(a.pitch, b.pitch);
    EXPECT_EQ(a.fov, b.fov);
}

TEST(OrbitCameraTest, DefaultEyeLiesToPlusZPlusXAndAbove) {
    const OrbitCamera camera;
    EXPECT_EQ(camera.target, (Vec3f{0, 0, 0}));
    EXPECT_EQ(camera.distance, 10.0f);
    EXPECT_EQ(camera.yaw, 30.0f);
    EXPECT_EQ(camera.pitch, 20.0f);
    EXPECT_EQ(camera.fov, 40.0f);
    // Height is 10 sin 20 = 3.420 and the horizontal reach 10 cos 20 = 9.397, which yaw splits
    // into x = 9.397 sin 30 = 4.698 and z = 9.397 cos 30 = 8.138.
    expectNear(camera.eye(), {4.698f, 3.420f, 8.138f}, 0.001f);
    // The view takes the target onto the axis in front of the eye, at its distance.
    const QVector4D target = camera.view() * QVector4D(0, 0, 0, 1);
    EXPECT_NEAR(target.x(), 0.0f, 1e-5f);
    EXPECT_NEAR(target.y(), 0.0f, 1e-5f);
    EXPECT_NEAR(target.z(), -10.0f, 1e-4f);
}

TEST(OrbitCameraTest, OrbitWrapsYawAndClampsPitch) {
    // Yaw wraps at a full turn and keeps its sign: 350 + 20 = 370 becomes 10, and 0 - 365 becomes
    // -5. Pitch stops one degree short of the poles: 20 + 100 gives 89, and 20 - 200 gives -89.
    const struct {
        float yaw, pitch, dYaw, dPitch, expectedYaw, expectedPitch;
    } cases[] = {
        {350, 20, 20, 100, 10, 89},
        {0, 20, -365, -200, -5, -89},
        {30, 20, 0, 0, 30, 20},
        {-359, 0, -2, 0, -1, 0},
    };
    for (const auto& c : cases) {
        OrbitCamera camera;
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        camera.orbit(c.dYaw, c.dPitch);
        EXPECT_FLOAT_EQ(camera.yaw, c.expectedYaw) << c.yaw << " + " << c.dYaw;
        EXPECT_FLOAT_EQ(camera.pitch, c.expectedPitch) << c.pitch << " + " << c.dPitch;
    }
}

TEST(OrbitCameraTest, DollyKeepsAPositiveDistance) {
    // Factors of 0 or below are ignored and leave 10. A tiny positive one is applied and then
    // raised to the floor: 10 x 1e-9 = 1e-8 becomes 0.0001.
    const struct {
        float factor, expected;
    } cases[] = {{0.0f, 10.0f}, {-2.0f, 10.0f}, {1e-9f, 0.0001f}, {0.5f, 5.0f}, {3.0f, 30.0f}};
    for (const auto& c : cases) {
        OrbitCamera camera;
        camera.dolly(c.factor);
        EXPECT_FLOAT_EQ(camera.distance, c.expected) << "factor " << c.factor;
    }
}

TEST(OrbitCameraTest, FrameFitsTheBoxSphereAndKeepsTheAngles) {
    OrbitCamera camera;
    camera.yaw = 12;
    camera.pitch = -7;
    camera.frame(SceneBounds{{-1, -1, -1}, {1, 1, 1}, true});
    EXPECT_EQ(camera.target, (Vec3f{0, 0, 0}));
    // The box's half diagonal is 1.7321; divided by sin 20, half the field of view, it gives
    // 5.0642, and the 1.05 margin makes 5.3174.
    EXPECT_NEAR(camera.distance, 5.3174f, 1e-4f);

    // A box that is a single point has radius 0, so a least radius of 0.001 stands in and keeps
    // the distance above 0.
    camera.frame(SceneBounds{{2, 4, 6}, {2, 4, 6}, true});
    EXPECT_EQ(camera.target, (Vec3f{2, 4, 6}));
    EXPECT_NEAR(camera.distance, 0.001f / std::sin(20.0f * 3.1415927f / 180.0f) * 1.05f, 1e-7f);
    EXPECT_NEAR(camera.distance, 0.00307f, 1e-5f);

    // With the flag false the corners are ignored, finite as they are: target and distance return
    // to their defaults, while the angles stay.
    camera.frame(SceneBounds{{2, 3, 4}, {5, 6, 7}, false});
    EXPECT_EQ(camera.target, (Vec3f{0, 0, 0}));
    EXPECT_EQ(camera.distance, 10.0f);
    EXPECT_EQ(camera.yaw, 12.0f);
    EXPECT_EQ(camera.pitch, -7.0f);
    EXPECT_EQ(camera.fov, 40.0f);
}

TEST(OrbitCameraTest, PanMovesTheTargetInTheViewPlane) {
    for (const int height : {800, 333}) {
        OrbitCamera camera;
        camera.target = {1, 2, 3};
        const QMatrix4x4 view = camera.view();
        const Vec3f right{view(0, 0), view(0, 1), view(0, 2)};
        const Vec3f up{view(1, 0), view(1, 1), view(1, 2)};
        // World units per pixel at the target's depth: the visible height there is 2 x 10 x tan 20
        // = 7.279, so a view 800 pixels high gives 0.0091.
        const float scale = 2.0f * 10.0f * std::tan(20.0f * 3.1415927f / 180.0f) / float(height);
        camera.pan(1, 0, height);
        expectNear(camera.target, Vec3f{1, 2, 3} - right * scale, 1e-6f);
        // A drag downward moves the target up, so the scene follows the pointer.
        camera.pan(0, 2, height);
        expectNear(camera.target, Vec3f{1, 2, 3} - right * scale + up * (2 * scale), 1e-6f);
        EXPECT_EQ(camera.distance, 10.0f);
        EXPECT_EQ(camera.yaw, 30.0f);
        EXPECT_EQ(camera.pitch, 20.0f);
    }
    EXPECT_NEAR(2.0f * 10.0f * std::tan(20.0f * 3.1415927f / 180.0f) / 800.0f, 0.0091f, 1e-4f);
    // Without a positive height there is no size for a pixel, so the pan must do nothing rather
    // than divide by it.
    for (const int height : {0, -5}) {
        OrbitCamera camera;
        camera.pan(10, 10, height);
        expectSameCamera(camera, OrbitCamera());
    }
}

TEST(OrbitCameraTest, ProjectionPlanesFollowTheDistance) {
    // A perspective's (2, 2) and (2, 3) entries give the planes back.
    const auto planes = [](const QMatrix4x4& m) {
        // With planes n and f, a = -(f + n) / (f - n) and b = -2fn / (f - n). Then a - 1 = -2f /
        // (f - n), so b / (a - 1) = n, and likewise b / (a + 1) = f.
        const float a = m(2, 2);
        const float b = m(2, 3);
        return std::pair<float, float>(b / (a - 1.0f), b / (a + 1.0f));
    };
    OrbitCamera camera;
    auto [nearPlane, farPlane] = planes(camera.projection(1.5f, QMatrix4x4()));
    EXPECT_NEAR(nearPlane, 0.1f, 1e-5f);
    EXPECT_NEAR(farPlane, 1000.0f, 1.0f); // single precision near a - 1 = 0
    // The planes lie at a hundredth and a hundred times the distance. Here the near one would be
    // 0.00005, so its floor of 0.0001 shows, while the far one is still 0.5.
    camera.distance = 0.005f;
    std::tie(nearPlane, farPlane) = planes(camera.projection(1.5f, QMatrix4x4()));
    EXPECT_NEAR(nearPlane, 0.0001f, 1e-8f);
    EXPECT_NEAR(farPlane, 0.5f, 5e-4f);

    // An aspect not above 0 is 1; the base multiplies from the left.
    const QMatrix4x4 square = camera.projection(1.0f, QMatrix4x4());
    EXPECT_TRUE(camera.projection(0.0f, QMatrix4x4()) == square);
    EXPECT_TRUE(camera.projection(-3.0f, QMatrix4x4()) == square);
    // NaN is not above 0 either, so it takes the same path as 0 and -3.
    EXPECT_TRUE(camera.projection(nan, QMatrix4x4()) == square);
    EXPECT_FALSE(camera.projection(2.0f, QMatrix4x4()) == square);
    QMatrix4x4 base;
    // The 0.5 on z makes the order matter: from the left it scales the projection's third row,
    // from the right its third column. The y flip alone would give the same matrix both ways.
    base.scale(1.0f, -1.0f, 0.5f);
    EXPECT_TRUE(qFuzzyCompare(camera.projection(1.0f, base), base * square));
}

TEST(OrbitCameraTest, NonFiniteArgumentsLeaveTheCameraUnchanged) {
    OrbitCamera start;
    start.target = {1, 2, 3};
    // Where only one argument is bad, as in orbit(5, NaN), the good one must not be applied
    // either. dolly(3e38) is finite, but 10 x 3e38 exceeds the largest float, so the result has to
    // be checked and not just the factor.
    const struct {
        const char* what;
        void (*move)(OrbitCamera&);
    } moves[] = {
        {"dolly NaN", [](OrbitCamera& c) { c.dolly(nan); }},
        {"dolly infinity", [](OrbitCamera& c) { c.dolly(infinity); }},
        {"dolly to overflow", [](OrbitCamera& c) { c.dolly(3e38f); }},
        {"orbit NaN yaw", [](OrbitCamera& c) { c.orbit(nan, 5); }},
        {"orbit NaN pitch", [](OrbitCamera& c) { c.orbit(5, nan); }},
        {"orbit infinite yaw", [](OrbitCamera& c) { c.orbit(infinity, 0); }},
        {"pan NaN x", [](OrbitCamera& c) { c.pan(nan, 1, 600); }},
        {"pan infinite y", [](OrbitCamera& c) { c.pan(1, -infinity, 600); }},
        {"frame a NaN corner",
         [](OrbitCamera& c) {
             c.frame(SceneBounds{{0, nan, 0}, {1, 1, 1}, true});
         }},
        {"frame an infinite corner",
         [](OrbitCamera& c) {
             c.frame(SceneBounds{{0, 0, 0}, {1, infinity, 1}, true});
         }},
    };
    for (const auto& m : moves) {
        OrbitCamera camera = start;
        m.move(camera);
        SCOPED_TRACE(m.what);
        expectSameCamera(camera, start);
        // Still a working camera afterwards.
        camera.orbit(10, 0);
        // From the default yaw of 30, a turn by 10 gives 40; a NaN left behind in the yaw would
        // spoil this sum.
        EXPECT_FLOAT_EQ(camera.yaw, 40.0f);
    }
}

} // namespace
} // namespace velloran::app
