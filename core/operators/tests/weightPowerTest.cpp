/*
 * Checks weightPower against a table: a base of 0 or below gives 0, a positive base to the power 0
 * gives 1, and 4 to the power 0.5 gives 2.
 */
#include "operators/interpolate/weightPower.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(weightPower, IsZeroForNoBaseAndSquaresForPowerTwo) {
    struct Case {
        float base;
        float power;
        float result;
    };
    const std::vector<Case> cases = {{0.0f, 2.0f, 0.0f}, {-1.0f, 3.0f, 0.0f}, {3.0f, 2.0f, 9.0f},
                                     {4.0f, 0.5f, 2.0f}, {5.0f, 0.0f, 1.0f},  {2.0f, 3.0f, 8.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(weightPower(c.base, c.power), c.result) << c.base << "^" << c.power;
}

} // namespace
} // namespace velloran
