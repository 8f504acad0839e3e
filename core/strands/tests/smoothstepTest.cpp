/*
 * Checks smoothstep between two given edges and smoothstep01 over 0 to 1, both clamped outside
 * their range.
 */
#include "strands/smoothstep.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(Smoothstep, CubicBetweenEdgesAndStepForEqualEdges) {
    struct Case {
        float edge0, edge1, x, expected;
    };
    // For edges 0.5 and 1, x = 0.6 gives t = 0.2 and 0.04 * (3 - 0.4) = 0.104. Reversed edges 1
    // and 0 turn 0.25 into t = 0.75. Equal edges must not divide by zero: the result is 1 from the
    // edge on.
    const Case cases[] = {
        {1, 1, 0.5f, 0.0f}, {1, 1, 1, 1.0f}, {1, 1, 2, 1.0f},         {0, 2, 1, 0.5f},
        {0, 1, -1, 0.0f},   {0, 1, 2, 1.0f}, {0.5f, 1, 0.6f, 0.104f}, {1, 0, 0.25f, 0.84375f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(smoothstep(c.edge0, c.edge1, c.x), c.expected, 1e-6f)
            << c.edge0 << " " << c.edge1 << " " << c.x;
}

TEST(Smoothstep, OverTheUnitIntervalClampedFromADouble) {
    EXPECT_EQ(smoothstep01(-1), 0.0f);
    // 0.0625 * (3 - 0.5) is 0.15625, which a float holds exactly.
    EXPECT_EQ(smoothstep01(0.25), 0.15625f);
    EXPECT_EQ(smoothstep01(0.5), 0.5f);
    EXPECT_EQ(smoothstep01(7), 1.0f);
    EXPECT_EQ(smoothstep01(0.75), smoothstep(0, 1, 0.75f));
}

} // namespace
} // namespace velloran
