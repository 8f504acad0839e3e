/*
 * Checks the rounding of a number to 10^(k / steps) with whole k, upward or to the nearest step,
 * and that values without a usable logarithm come back unchanged.
 */
#include "operators/roundLog10.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

TEST(RoundLog10, SnapsToPowersOfTenPerStep) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x;
        int steps;
        bool upward;
        float expected;
    };
    // For 1001 with 3 steps, log10 times 3 is 9.0013: upward takes step 10, about 2154, and
    // otherwise step 9, 1000. Without upward it goes to the nearest step, not down: 3 with 2 steps
    // gives 0.954, so step 1. An exact power such as 1000 must not slip to the next step.
    const Case cases[] = {
        {0.0f, 3, true, 0.0f},
        {-5.0f, 3, true, -5.0f},
        {inf, 3, false, inf},
        {1000.0f, 3, true, 1000.0f},
        {1001.0f, 3, true, static_cast<float>(std::pow(10.0, 10.0 / 3.0))},
        {1001.0f, 3, false, 1000.0f},
        {0.013f, 1, true, 0.1f},
        {0.013f, 1, false, 0.01f},
        {3.0f, 2, false, static_cast<float>(std::pow(10.0, 0.5))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundLog10(c.x, c.steps, c.upward), c.expected)
            << c.x << " at " << c.steps << " steps, upward " << c.upward;
    // Kept out of the table because NaN never compares equal to itself.
    EXPECT_TRUE(std::isnan(roundLog10(std::nanf(""), 3, true)));
}

} // namespace
} // namespace velloran
