/*
 * Checks the search for a repeat distance in a signal, and the removal of a straight-line trend
 * from one.
 */
#include "reference/autocorrelationPeak.h"

#include "reference/detrend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

TEST(AutocorrelationPeak, FindsTheFirstPeakFromTheMinimumLag) {
    std::vector<float> sine(60);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] =
            static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 10.0));
    struct Case {
        int minimumLag, lag;
    } cases[] = {{4, 10}, {0, 10}, {12, 20}, {25, -1}};
    // The sine repeats every 10 samples. A minimum lag of 0 must not return the trivial match at
    // lag 0, 12 skips on to 20, and 25 reports -1 with correlation 0.
    for (const Case& c : cases) {
        const AutocorrelationPeak peak = autocorrelationPeak(sine, c.minimumLag);
        EXPECT_EQ(peak.lag, c.lag) << c.minimumLag;
        if (c.lag > 0)
            EXPECT_GT(peak.correlation, 0.95) << c.minimumLag;
        else
            EXPECT_EQ(peak.correlation, 0.0);
    }
    EXPECT_EQ(autocorrelationPeak(std::vector<float>(40, 2.0f), 4).lag, -1);
    EXPECT_EQ(autocorrelationPeak({}, 4).lag, -1);
}

TEST(Detrend, RemovesTheLeastSquaresLine) {
    std::vector<float> line = {1.0f, 3.0f, 5.0f, 7.0f};
    detrend(line);
    for (float v : line)
        EXPECT_NEAR(v, 0.0f, 1e-6);
    std::vector<float> bump = {0.0f, 1.0f, 0.0f};
    detrend(bump);
    // By symmetry the fitted line is flat at the mean, 1/3, which leaves 0 - 1/3 and 1 - 1/3.
    EXPECT_NEAR(bump[0], -1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(bump[1], 2.0f / 3.0f, 1e-6);
    // A single sample defines no slope; only its own value is subtracted.
    std::vector<float> one = {5.0f};
    detrend(one);
    EXPECT_EQ(one[0], 0.0f);
}

} // namespace
} // namespace velloran
