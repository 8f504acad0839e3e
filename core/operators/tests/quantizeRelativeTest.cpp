/*
 * Checks that a positive value snaps to a logarithmic grid laid relative to a unit, and that zero
 * and negative values come back unchanged.
 */
#include "operators/quantizeRelative.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// The grid has 230 steps per factor of ten, and r is the step number.
float gridValue(double r) { return static_cast<float>(std::pow(10.0, r / 230.0)); }

TEST(QuantizeRelative, SnapsToAGridLaidRelativeToTheUnit) {
    struct Case {
        const char* what;
        float v;
        double unit;
        float expected;
    };
    // For 2.0, log10 times 230 is about 69.24, so it snaps to step 69, about 1.9953. For 0.25 with
    // unit 0.5 the ratio 0.5 snaps to step -69, and scaling back gives about 0.2506.
    const Case cases[] = {
        {"unit 1 snaps v itself", 2.0f, 1.0, gridValue(std::round(std::log10(2.0) * 230.0))},
        {"a grid value stays", 10.0f, 1.0, 10.0f},
        {"relative to 0.5", 0.25f, 0.5,
         static_cast<float>(gridValue(std::round(std::log10(0.5) * 230.0)) * 0.5)},
        {"unit 0 is no unit", 2.0f, 0.0, gridValue(std::round(std::log10(2.0) * 230.0))},
        {"negative v", -3.0f, 1.0, -3.0f},
        {"negative v with a unit", -3.0f, 0.7, -3.0f},
        {"zero", 0.0f, 0.3, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quantizeRelative(c.v, c.unit), c.expected) << c.what;
    // Neighbouring grid values are about 1 % apart.
    const float step = quantizeRelative(1.0105f, 1.0) / quantizeRelative(1.0f, 1.0);
    // 1.0105 lies at about step 1.04 and snaps to step 1, while 1.0 is step 0, so the quotient is
    // one grid step.
    EXPECT_NEAR(step, std::pow(10.0, 1.0 / 230.0), 1e-6);
}

} // namespace
} // namespace velloran
