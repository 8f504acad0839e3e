/*
 * Checks the conversion between a pose, whose columns are right, up and backward axes, and a
 * camera, whose rows are right, down and forward. Projection is tested with hand-computed pixels
 * and against a synthetic scene. Both forms must describe the same view, or fitted cameras and
 * drawn points would disagree.
 */
#include "reference/PinholeCamera.h"

#include "reference/cameraConversions.h"

#include "syntheticCamera.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using testkit::largestDifference;

TEST(PinholeCamera, PoseAndCameraConvertBothWays) {
    const Mat3d rotation = rotationFromEuler(20, -35, 110);
    const Vec3d position{1.5, -2, 7};
    const PinholeCamera camera = cameraFromPose(rotation, position, 1234);
    EXPECT_EQ(camera.focalPx, 1234.0);
    // The camera's rows are the right, down and forward axes.
    EXPECT_EQ(row(camera.rotation, 0), column(rotation, 0));
    EXPECT_EQ(row(camera.rotation, 1), -column(rotation, 1));
    EXPECT_EQ(row(camera.rotation, 2), -column(rotation, 2));
    // The centre has camera coordinates 0.
    EXPECT_LT(length(multiply(camera.rotation, position) + camera.translation), 1e-14);

    const CameraPose pose = poseFromCamera(camera);
    // Exact equality can hold because the rotation is only transposed and has signs flipped; the
    // position goes through products and so gets a tolerance.
    EXPECT_EQ(pose.rotation, rotation);
    EXPECT_LT(length(pose.position - position), 1e-14);
}

TEST(PinholeCamera, TheIdentityPoseLooksDownMinusZWithYUp) {
    const Mat3d identity = identityMat3d();
    const Vec3d origin;
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(projectPoint(identity, origin, 1000, 400, 300, {0, 1, -5}, x, y));
    // The depth is 5, so y = 150 - 1000 * 1 / 5 = -50; a point outside the image is still
    // projected.
    EXPECT_DOUBLE_EQ(x, 200.0);
    EXPECT_DOUBLE_EQ(y, 150.0 - 200.0); // above the centre: y grows downward
    ASSERT_TRUE(projectPoint(identity, origin, 1000, 400, 300, {2, 0, -10}, x, y));
    // 200 + 1000 * 2 / 10 = 400.
    EXPECT_DOUBLE_EQ(x, 400.0);
    EXPECT_DOUBLE_EQ(y, 150.0);
}

TEST(PinholeCamera, PointsNotInFrontAreNotProjected) {
    const Mat3d identity = identityMat3d();
    // The last point is in front, but so close that dividing by its depth would be meaningless.
    for (const Vec3d& point :
         {Vec3d{0, 0, 0}, Vec3d{1, 2, 0}, Vec3d{0, 0, 5}, Vec3d{0, 0, -1e-13}}) {
        // Recognisable values show that a refused projection leaves its outputs alone.
        double x = -7.0;
        double y = -8.0;
        EXPECT_FALSE(projectPoint(identity, {}, 1000, 400, 300, point, x, y)) << point.z;
        EXPECT_EQ(x, -7.0);
        EXPECT_EQ(y, -8.0);
    }
}

TEST(PinholeCamera, ProjectsTheFixtureThroughItsPose) {
    const testkit::SyntheticScene scene = testkit::obliqueScene();
    EXPECT_LT(
        largestDifference(
            cameraFromPose(scene.pose.rotation, scene.pose.position, testkit::trueFocal).rotation,
            scene.camera.rotation),
        1e-15);
    for (const PointPair& pair : scene.pairs) {
        // Camera coordinates have z forward and y down, so the pixel formula needs no sign
        // changes.
        const Vec3d c = multiply(scene.camera.rotation, pair.meshPoint) + scene.camera.translation;
        EXPECT_NEAR(pair.imageX, 2000.0 + 3000.0 * c.x / c.z, 1e-9);
        EXPECT_NEAR(pair.imageY, 1500.0 + 3000.0 * c.y / c.z, 1e-9);
    }
}

} // namespace
} // namespace velloran
