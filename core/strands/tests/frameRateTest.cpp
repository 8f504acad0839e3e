/*
 * Checks the conversion between frames and seconds, where rounded NTSC rates stand for exact
 * fractions and unusable rates fall back to 24.
 */
#include "strands/frameRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

TEST(FrameRate, NtscRatesUseTheirExactFraction) {
    // A base of 0 means the rate is not taken as NTSC. The match is tight: 23.976 counts as
    // 24000/1001, but 23.98 is used as it stands.
    const struct {
        double fps;
        double base;
    } cases[] = {{23.976, 24}, {29.97, 30}, {47.952, 48}, {59.94, 60}, {119.88, 120},
                 {0.999, 1},   {23.98, 0},  {29.9, 0},    {29.96, 0},  {24, 0},
                 {25, 0},      {30, 0},     {0.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(ntscBaseRate(c.fps), c.base);
        const double exact = c.base > 0 ? c.base * 1000.0 / 1001.0 : c.fps;
        EXPECT_EQ(exactFrameRate(c.fps), exact);
        // One second of frames at the rate actually used.
        EXPECT_DOUBLE_EQ(framesToSeconds(exact, c.fps), 1.0);
        EXPECT_DOUBLE_EQ(secondsToFrames(1.0, c.fps), exact);
    }
    EXPECT_EQ(exactFrameRate(29.97), 30000.0 / 1001.0);
    // 30 frames at 30000/1001 per second last 1.001 seconds, not 30 / 29.97.
    EXPECT_DOUBLE_EQ(framesToSeconds(30, 29.97), 1.001);
    EXPECT_EQ(framesToSeconds(30, 30), 1.0);
    EXPECT_DOUBLE_EQ(secondsToFrames(1.001, 29.97), 30.0);
    EXPECT_EQ(secondsToFrames(2, 25), 50.0);
}

TEST(FrameRate, UnusableRatesActAs24) {
    // Covers zero, negative, infinite and NaN rates; none may reach a division, so 24 frames last
    // one second.
    for (const double fps :
         {0.0, -5.0, std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(fps);
        EXPECT_EQ(sanitizedFrameRate(fps), 24.0);
        EXPECT_EQ(exactFrameRate(fps), 24.0);
        EXPECT_EQ(framesToSeconds(24, fps), 1.0);
        EXPECT_EQ(secondsToFrames(1, fps), 24.0);
    }
}

} // namespace
} // namespace velloran
