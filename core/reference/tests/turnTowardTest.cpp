/*
 * Checks a turn cut short at the limit, one that reaches its target, and opposite directions.
 */
#include "reference/turnToward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

TEST(TurnToward, TurnsAtMostTheAngleInTheirPlane) {
    const float thirty = std::numbers::pi_v<float> / 6.0f;
    const Vec3f turned = turnToward({1, 0, 0}, {0, 1, 0}, thirty);
    EXPECT_NEAR(turned.x, std::cos(thirty), 1e-6);
    EXPECT_NEAR(turned.y, std::sin(thirty), 1e-6);
    EXPECT_NEAR(turned.z, 0.0f, 1e-6);
    // The limit of 2 radians exceeds the quarter turn of about 1.57, so the target comes back
    // exactly.
    EXPECT_EQ(turnToward({1, 0, 0}, {0, 1, 0}, 2.0f), (Vec3f{0, 1, 0}));
    EXPECT_EQ(turnToward({1, 0, 0}, {-1, 0, 0}, 0.5f), (Vec3f{1, 0, 0}));
}

} // namespace
} // namespace velloran
