#include "reference/cameraConversions.h"

#include "syntheticCamera.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(cameraConversions, FocalLengthsInMillimetresAndPixels) {
    EXPECT_DOUBLE_EQ(focalPxFromMm(50, 3600, 36 / 25.4), 5000.0);
    EXPECT_DOUBLE_EQ(focalMmFromPx(5000, 3600, 36 / 25.4), 50.0);
    EXPECT_EQ(focalPxFromMm(50, 3600, 0), 0.0);
    EXPECT_EQ(focalPxFromMm(50, 3600, -1), 0.0);
    EXPECT_EQ(focalMmFromPx(5000, 0, 36 / 25.4), 0.0);
    EXPECT_EQ(focalMmFromPx(5000, -10, 36 / 25.4), 0.0);
}

TEST(cameraConversions, EulerAnglesRoundTrip) {
    struct Case {
        Vec3d angles;
        Vec3d read; // what comes back
    };
    const std::vector<Case> cases = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-170, 45, 100}, {-170, 45, 100}},
        {{0, 0, 0}, {0, 0, 0}},
        // At gimbal lock z is 0 and x carries the rest of the turn.
        {{10, 90, 30}, {-20, 90, 0}},
    };
    for (const Case& c : cases) {
        const Vec3d read = eulerFromRotation(rotationFromEuler(c.angles.x, c.angles.y, c.angles.z));
        EXPECT_NEAR(read.x, c.read.x, 1e-6) << c.angles.x << " " << c.angles.y << " " << c.angles.z;
        EXPECT_NEAR(read.y, c.read.y, 1e-6) << c.angles.y;
        EXPECT_NEAR(read.z, c.read.z, 1e-6) << c.angles.z;
    }
    // Rz * Ry * Rx: a turn about x alone maps y onto z.
    const Mat3d rx = rotationFromEuler(90, 0, 0);
    EXPECT_NEAR(multiply(rx, Vec3d{0, 1, 0}).z, 1.0, 1e-15);
}

} // namespace
} // namespace velloran
