/*
 * Checks the projection of a matrix onto its nearest rotation and the conversion of a rotation
 * vector to a matrix. Both are compared with rotations known beforehand, to tolerances near double
 * precision.
 */
#include "reference/nearestRotation.h"

#include "reference/cameraConversions.h"
#include "reference/rotationFromVector.h"

#include "syntheticCamera.h"

#include <gtest/gtest.h>

#include <numbers>

namespace velloran {
namespace {

using testkit::largestDifference;

TEST(nearestRotation, FindsTheRotationOfAPolarDecomposition) {
    const Mat3d rotation = rotationFromEuler(30, -60, 145);
    // A symmetric positive stretch after the rotation leaves the rotation as the polar factor.
    const Mat3d stretch = {{{2.0, 0.3, 0.0}, {0.3, 1.0, 0.1}, {0.0, 0.1, 0.5}}};
    struct Case {
        std::string what;
        Mat3d input;
    };
    // Each input is the rotation times a symmetric positive definite matrix: the identity, three
    // times the identity, and the stretch, whose leading minors are 2, 1.91 and 0.935. The polar
    // factor is then unique, so one expected result serves every row.
    const std::vector<Case> cases = {
        {"a rotation", rotation},
        {"a scaled rotation", multiply(rotation, Mat3d{{{3, 0, 0}, {0, 3, 0}, {0, 0, 3}}})},
        {"a stretched rotation", multiply(rotation, stretch)},
    };
    for (const Case& c : cases)
        EXPECT_LT(largestDifference(nearestRotation(c.input), rotation), 1e-13) << c.what;
}

TEST(rotationFromVector, IsRightHandedAndIdentityBelowTheThreshold) {
    // Near zero length the axis is undefined, and normalizing {} would divide by zero, so the
    // exact identity is expected.
    EXPECT_EQ(rotationFromVector({1e-16, 0, 0}), identityMat3d());
    EXPECT_EQ(rotationFromVector({}), identityMat3d());
    const Mat3d quarter = rotationFromVector({0, 0, std::numbers::pi / 2});
    // A left-handed turn would take x to -y instead.
    EXPECT_LT(length(multiply(quarter, Vec3d{1, 0, 0}) - Vec3d{0, 1, 0}), 1e-15);
    // The axis is fixed and the angle is the length.
    const Vec3d v{0.3, -0.4, 1.2};
    const Mat3d r = rotationFromVector(v);
    EXPECT_LT(length(multiply(r, v) - v), 1e-15);
    // The trace of a rotation is 1 + 2 cos(angle); the angle here is the length of v, 1.3 radians.
    EXPECT_NEAR((r[0][0] + r[1][1] + r[2][2] - 1.0) / 2.0, std::cos(length(v)), 1e-15);
    EXPECT_NEAR(determinant(r), 1.0, 1e-15);
}

} // namespace
} // namespace velloran
