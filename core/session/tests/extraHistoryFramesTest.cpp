#include "session/extraHistoryFrames.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(extraHistoryFrames, HistoryFramesAndNearTwinsAreLeftOut) {
    struct Case {
        std::vector<double> frames;
        double frame;
        int count;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // 0.0004 and -4e-7 frames back are history frames; 4 back is past a count of 3.
        {{9.9996, 10.0000004, 6.0}, 10.0, 3, {6.0}},
        // From the output and from a named node: the second lies within 1e-6 of the first.
        {{5.0, 5.0000005}, 20.0, 0, {5.0}},
        {{8.0, 3.0, 5.5}, 10.0, 1, {3.0, 5.5, 8.0}},
        // Half a frame back is no whole frame; 1.5 frames ahead lies outside the window.
        {{9.5, 11.5, 7.0}, 10.0, 3, {9.5, 11.5}},
        {{}, 10.0, 3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extraHistoryFrames(c.frames, c.frame, c.count), c.expected)
            << c.frame << " " << c.count;
}

} // namespace
} // namespace velloran
