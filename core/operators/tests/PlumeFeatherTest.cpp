/*
 * Checks PlumeFeather on a straight feather along x: turnAt reads the turn angle between evenly
 * spaced stations, positionAlong gives a point's share of the reach, and turned swings a point
 * about the root.
 */
#include "operators/plume/PlumeFeather.h"

#include "plumeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

TEST(PlumeFeather, TurnAtInterpolatesTheStations) {
    PlumeFeather f = plumetest::recordAlongX(2.0f);
    for (std::size_t k = 0; k < f.turn.size(); ++k)
        f.turn[k] = static_cast<float>(k) * 0.1f;
    // The last station breaks the even ramp: u 0.96875 is halfway between stations 15 and 16, so
    // (1.5 + 3.0) / 2 = 2.25.
    f.turn[16] = 3.0f;
    struct Case {
        float u;
        float expected;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.8f},  {1.0f / 32.0f, 0.05f}, {1.0f, 3.0f},
                          {2.0f, 3.0f}, {-1.0f, 0.0f}, {0.96875f, 2.25f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(f.turnAt(c.u), c.expected) << "u " << c.u;
}

TEST(PlumeFeather, PositionAlongIsClampedAndZeroWithoutReach) {
    PlumeFeather f = plumetest::recordAlongX(2.0f);
    // Only x counts: 1 / 2 = 0.5, whatever y and z are.
    EXPECT_FLOAT_EQ(f.positionAlong({1.0f, 5.0f, 3.0f}), 0.5f);
    EXPECT_FLOAT_EQ(f.positionAlong({9.0f, 0.0f, 0.0f}), 1.0f);
    EXPECT_FLOAT_EQ(f.positionAlong({-1.0f, 0.0f, 0.0f}), 0.0f);
    f.reach = 0.0f;
    EXPECT_FLOAT_EQ(f.positionAlong({1.0f, 0.0f, 0.0f}), 0.0f);
}

TEST(PlumeFeather, PositiveTurnLiftsTheTip) {
    const PlumeFeather f = plumetest::recordAlongX(1.0f);
    const Vec3f tip = f.turned({1.0f, 0.0f, 0.0f}, 0.5f);
    EXPECT_NEAR(tip.y, std::sin(0.5), 1e-6);
    EXPECT_NEAR(tip.x, std::cos(0.5), 1e-6);
}

} // namespace
} // namespace velloran
