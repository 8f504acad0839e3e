/*
 * Checks how start repairs a range, rate and start frame, and how frameAt turns a time into a
 * frame, counted from the frame and time that start stored.
 */
#include "app/lookdev/PlaybackClock.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(PlaybackClockStart, KeepsTheRangeAndRateUsable) {
    // A last frame below the first is raised to it, a rate of zero or less becomes 24, and the
    // start frame is clamped to the range.
    const struct {
        const char* name;
        PlaybackSettings settings;
        double frame;
        double last, fps, startFrame;
    } cases[] = {
        {"last below first", {10, 5, 24, false}, 7, 10, 24, 10},
        {"zero rate", {1, 10, 0, false}, 3, 10, 24, 3},
        {"negative rate", {1, 10, -3, true}, 3, 10, 24, 3},
        {"frame past the end", {1, 10, 30, false}, 40, 10, 30, 10},
        {"frame before the start", {1, 10, 30, false}, -4, 10, 30, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackClock clock;
        clock.start(c.settings, c.frame, 2.5);
        EXPECT_TRUE(clock.running);
        EXPECT_EQ(clock.first, c.settings.first);
        EXPECT_EQ(clock.last, c.last);
        EXPECT_EQ(clock.fps, c.fps);
        EXPECT_EQ(clock.loop, c.settings.loop);
        EXPECT_EQ(clock.startFrame, c.startFrame);
        EXPECT_EQ(clock.startTime, 2.5);
    }
}

TEST(PlaybackClockFrameAt, CountsWholeFramesAndWrapsOrEnds) {
    // At 24 fps, 0.25 s is 6 frames, so frame 1 becomes 7, while 0.04 s is 0.96 of a frame and
    // counts as none. From frame 1, 0.5 s reaches 13, which wraps over the ten frames to 3 or
    // stops at 10. The added 1e-9 keeps rounding from falling short of frame 10.
    const struct {
        const char* name;
        PlaybackSettings settings;
        double startFrame, time;
        double frame;
        bool ended;
    } cases[] = {
        {"before the start time", {1, 10, 24, false}, 4, -1.0, 4, false},
        {"a whole frame not yet reached", {1, 10, 24, false}, 1, 0.04, 1, false},
        {"within the range", {1, 10, 24, false}, 1, 0.25, 7, false},
        {"on the last frame", {1, 10, 24, false}, 1, 9.0 / 24.0 + 1e-9, 10, false},
        {"past the end, looping", {1, 10, 24, true}, 1, 0.5, 3, false},
        {"past the end, stopping", {1, 10, 24, false}, 1, 0.5, 10, true},
        {"a single frame, looping", {10, 5, 24, true}, 10, 3.0, 10, false},
        {"a single frame, stopping", {10, 5, 24, false}, 10, 3.0, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackClock clock;
        clock.start(c.settings, c.startFrame, 0.0);
        // Starting from the opposite value proves that frameAt writes the flag in both cases.
        bool ended = !c.ended;
        EXPECT_EQ(clock.frameAt(c.time, &ended), c.frame);
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(clock.frameAt(c.time), c.frame);
    }
}

} // namespace
} // namespace velloran::app
