/*
 * Splits a time in seconds into a whole frame and the fraction after it, at 24 frames per second.
 */
#include "session/splitFrame.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

TEST(SplitFrame, WholeFramesFractionsAndTimesOutOfRange) {
    struct Case {
        double time;
        int32_t frame;
        double fraction;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1.02 s is frame 24.48. Minus half a frame rounds down to -1 with 0.5 left over. 0.99999999 s
    // falls just short of 24 and snaps to it. Huge times clamp to 2^30 either way, and NaN takes
    // the low end.
    const Case cases[] = {
        {1.0, 24, 0.0},
        {0.99999999, 24, 0.0},
        {1.02, 24, 0.48},
        {-1.0 / 48.0, -1, 0.5},
        {nan, -(1 << 30), 0.0},
        {1e300, 1 << 30, 0.0},
        {-1e300, -(1 << 30), 0.0},
        {std::numeric_limits<double>::infinity(), 1 << 30, 0.0},
    };
    for (const Case& c : cases) {
        // Starts outside the valid range, so a fraction that is never written fails the check.
        double fraction = -1.0;
        EXPECT_EQ(splitFrame(c.time, 24.0, &fraction), c.frame) << c.time;
        EXPECT_NEAR(fraction, c.fraction, 1e-6) << c.time;
    }
    EXPECT_EQ(splitFrame(1.0, 24.0), 24);
}

} // namespace
} // namespace velloran
