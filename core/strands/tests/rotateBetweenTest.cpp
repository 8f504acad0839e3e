#include "strands/rotateBetween.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

void expectNear(const Vec3f& a, const Vec3f& b) {
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
}

TEST(rotateBetween, TurnsByTheAngleBetweenAndSettlesTheNearlyParallelCases) {
    const Vec3f x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    expectNear(rotateBetween(x, y, x), y);
    expectNear(rotateBetween(x, y, y), -x);
    expectNear(rotateBetween(x, y, z), z);
    const float h = std::sqrt(0.5f);
    expectNear(rotateBetween(x, Vec3f{h, h, 0}, y), Vec3f{-h, h, 0});
    // Opposite directions negate whatever is turned; equal ones leave it.
    EXPECT_EQ(rotateBetween(y, -y, Vec3f{1, 2, 3}), (Vec3f{-1, -2, -3}));
    EXPECT_EQ(rotateBetween(y, y, Vec3f{1, 2, 3}), (Vec3f{1, 2, 3}));
    // Within two float steps of 1 nothing turns; one step further it does.
    const auto tilted = [](float c) { return Vec3f{std::sqrt(1.0f - c * c), c, 0}; };
    EXPECT_EQ(rotateBetween(y, tilted(0.99999994f), x), x);
    EXPECT_NE(rotateBetween(y, tilted(0.99999982f), x), x);
}

} // namespace
} // namespace velloran
