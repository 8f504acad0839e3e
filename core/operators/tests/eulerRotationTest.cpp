#include "operators/deform/eulerRotation.h"

#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::expectNear;

TEST(EulerRotation, TurnsAboutFixedAxesInOrder) {
    const Vec3f X{1, 0, 0};
    const Vec3f Y{0, 1, 0};
    const Vec3f Z{0, 0, 1};
    struct Case {
        const char* what;
        Vec3f angles;
        Vec3f in;
        Vec3f out;
    };
    const Case cases[] = {
        {"x 90 takes y to z", {90, 0, 0}, Y, Z},
        {"y 90 takes x to -z", {0, 90, 0}, X, {0, 0, -1}},
        {"z 90 takes x to y", {0, 0, 90}, X, Y},
        // About fixed axes: x first takes y to z, then y takes z to x.
        {"x then y", {90, 90, 0}, Y, X},
        {"none", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
        expectNear(eulerRotation(c.angles, X, Y, Z) * c.in, c.out, c.what, 1e-6f);
    EXPECT_EQ(eulerRotation({0, 0, 0}, X, Y, Z), Mat3f{});
}

TEST(EulerRotation, UsesTheGivenAxes) {
    // Turning about -z by 90 takes x to -y.
    expectNear(eulerRotation({0, 0, 90}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}) * Vec3f{1, 0, 0},
               {0, -1, 0}, "about -z", 1e-6f);
}

} // namespace
} // namespace velloran
