#include "display/coverageWidth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace velloran {
namespace {

// The integral of 1 - exp(-x phi(c)) over the line, by a fine midpoint rule over [-40, 40].
double coveredWidth(double x) {
    constexpr int steps = 400000;
    const double h = 80.0 / steps;
    double sum = 0.0;
    for (int i = 0; i < steps; ++i) {
        const double c = -40.0 + (i + 0.5) * h;
        sum +=
            (1.0 - std::exp(-x * std::exp(-c * c / 2.0) / std::sqrt(2.0 * std::numbers::pi))) * h;
    }
    return sum;
}

TEST(CoverageWidth, SmallCloudsKeepTheirWidthDenseOnesSaturate) {
    EXPECT_EQ(coverageWidth(0.0f), 0.0f);
    EXPECT_EQ(coverageWidth(-1.0f), 0.0f);
    EXPECT_EQ(coverageWidth(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(coverageWidth(0.0005f), 0.0005f);
    EXPECT_EQ(coverageWidth(0.000999f), 0.000999f);
    EXPECT_EQ(coverageWidth(std::numeric_limits<float>::infinity()),
              std::numeric_limits<float>::infinity());
    // The 96 steps over [-R, R] leave out the tails beyond 4.5 sigma: about 1e-5 of the width.
    for (const float x : {0.001f, 1.0f, 100.0f, 10000.0f}) {
        const double reference = coveredWidth(x);
        EXPECT_NEAR(coverageWidth(x), reference, 2e-5 * reference) << x;
        EXPECT_LT(coverageWidth(x), x) << x;
    }
    // Near 0 a cloud covers its own width; a dense one only about the width of its core.
    EXPECT_NEAR(coverageWidth(0.001f), 0.001f, 1e-6f);
    EXPECT_LT(coverageWidth(100.0f), 6.0f);
    EXPECT_LT(coverageWidth(1.0f), coverageWidth(100.0f));
}

} // namespace
} // namespace velloran
