/*
 * Pins down the maths under the curl: the spacing noise with its slope, the triangle wave and the
 * integer hash. The noise and its slope are checked against each other by finite differences, the
 * wave at its kinks and zeros, and the hash against fixed values.
 */
#include "operators/curl/curlNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace velloran {
namespace {

TEST(curlNoise, StartsAtZeroAndVariesTheSpacingByUpToItsShare) {
    for (const uint32_t seed : {0u, 1u, 0xdeadbeefu, 123456789u}) {
        EXPECT_EQ(curlSpacingNoise(seed, 0.0f), 0.0f) << seed;
        float previous = curlSpacingNoise(seed, 0.0f);
        for (int k = 1; k <= 2000; ++k) {
            const float x = 0.01f * static_cast<float>(k);
            const float slope = curlSpacingSlope(seed, x);
            EXPECT_LE(std::fabs(slope), 1.0f) << seed << " at " << x;
            // The slope is taken at the middle of the step, x - 0.005, where a central difference
            // matches the derivative far more closely than at either end.
            const float value = curlSpacingNoise(seed, x);
            // The slope is the noise's derivative: a step of 0.01 moves it by about slope / 100.
            EXPECT_NEAR(value - previous, 0.01f * curlSpacingSlope(seed, x - 0.005f), 2e-5f)
                << seed << " at " << x;
            previous = value;
        }
    }
}

TEST(curlNoise, StaysDefinedForBrokenOrHugeTurns) {
    const float inf = std::numeric_limits<float>::infinity();
    // Covers turns too large for float to hold a fraction, an infinite one and a negative one.
    for (const float x : {1e12f, 3e38f, inf, -5.0f}) {
        EXPECT_TRUE(std::isfinite(curlSpacingNoise(7, x))) << x;
        EXPECT_TRUE(std::isfinite(curlSpacingSlope(7, x))) << x;
    }
    // NaN must come out as NaN and not be hidden behind a finite value.
    EXPECT_TRUE(std::isnan(curlSpacingNoise(7, std::nanf(""))));
}

TEST(curlNoise, TriangleWaveKinksAtTheQuarterTurns) {
    constexpr float pi = std::numbers::pi_v<float>;
    for (int k = -4; k <= 4; ++k) {
        // Even k is a peak and odd k a trough: k = 0 gives pi/2 and 1, k = -1 gives -pi/2 and -1.
        const float kink = pi / 2.0f + static_cast<float>(k) * pi;
        EXPECT_NEAR(curlTriangleWave(kink), k % 2 == 0 ? 1.0f : -1.0f, 1e-5f) << k;
        EXPECT_NEAR(curlTriangleWave(static_cast<float>(k) * pi), 0.0f, 1e-5f) << k;
        // Straight between the kinks.
        const float quarter = curlTriangleWave(kink + 0.25f * pi);
        // Half a pi past a kink is the next zero crossing, so the value a quarter pi past it must
        // be 0.5 or -0.5.
        const float half = curlTriangleWave(kink + 0.5f * pi);
        EXPECT_NEAR(quarter, 0.5f * (curlTriangleWave(kink) + half), 1e-5f) << k;
    }
}

TEST(curlNoise, Lowbias32IsWellonsHash) {
    EXPECT_EQ(lowbias32(0), 0u);
    EXPECT_EQ(lowbias32(1), 0x688990c0u);
    EXPECT_EQ(lowbias32(0x12345678u), 0xf5e71c96u);
}

} // namespace
} // namespace velloran
