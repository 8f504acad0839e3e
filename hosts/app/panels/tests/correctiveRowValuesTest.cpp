/*
 * Pins down the numbers and flags that a corrective layer's row is built from: the weight as a
 * whole percentage, and the span as a key count, an all-frames flag, or a frame with its fade.
 */
#include "app/panels/correctiveRowValues.h"

#include "guides/Correctives.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(correctiveRowValues, WeightPercentRoundsHalvesAwayFromZero) {
    struct Case {
        float weight;
        long percent;
    };
    // 0.125 is exact in binary, so 12.5 must become 13, not the even 12. 0.005f lies slightly
    // below 0.005: multiplied by 100 in float it lands on 0.5 and gives 1, while in double it
    // would stay below and give 0.
    for (const Case& c : {Case{0.125f, 13}, Case{1.0f, 100}, Case{0.0f, 0}, Case{0.004f, 0},
                          Case{0.005f, 1}, Case{0.335f, 34}})
        EXPECT_EQ(weightPercent(c.weight), c.percent) << c.weight;
}

TEST(correctiveRowValues, TheSpanTellsKeysHoldsOrTheFrameAndItsLongerFade) {
    CorrectiveLayer shot;
    shot.time = 2.0;
    shot.fadeIn = 0.25;
    shot.fadeOut = 0.5;
    // 2.0 s at 24 fps is frame 48, and the longer fade, 0.5 s, gives 12 frames.
    CorrectiveSpan span = correctiveSpan(shot, 24.0);
    EXPECT_EQ(span.keys, 0u);
    EXPECT_FALSE(span.allFrames);
    EXPECT_EQ(span.frame, 48);
    EXPECT_EQ(span.fadeFrames, 12);

    shot.time = -0.5;
    shot.fadeOut = 0.1;
    span = correctiveSpan(shot, 30.0);
    EXPECT_EQ(span.frame, -15);
    EXPECT_EQ(span.fadeFrames, 8) << "7.5 frames round away from zero";

    shot.holdBefore = true;
    EXPECT_FALSE(correctiveSpan(shot, 24.0).allFrames) << "one hold is not every frame";
    shot.holdAfter = true;
    EXPECT_TRUE(correctiveSpan(shot, 24.0).allFrames);
    shot.weightCurve = {{0.0, 0.0f}, {1.0, 1.0f}, {2.0, 0.0f}};
    EXPECT_EQ(correctiveSpan(shot, 24.0).keys, 3u);
}

} // namespace
} // namespace velloran::app
