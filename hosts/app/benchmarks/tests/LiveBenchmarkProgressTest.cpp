/*
 * Drives the live benchmark's bookkeeping frame by frame with made-up readings, without a window.
 * A progress made for a number of rounds is handed to recordLiveFrame() once a drawn frame; the
 * first ten frames warm up and the rest are stored in its measured state, until the call returns
 * false. Hair updates are noticed by comparing a running count with the one seen at the frame
 * before, so frames have to be recorded in the order they were drawn. The last two tests cover the
 * pure functions that give the cursor position and the parameter value of a step.
 */
#include "app/benchmarks/LiveBenchmarkProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran::app {
namespace {

// Readings whose every value names the frame they were read at.
LiveFrameReadings readingsOfFrame(int frame, uint64_t hairUpdates) {
    LiveFrameReadings readings;
    // The tenths name the field as the whole part names the frame: 12.3 can only be frame 12's dab
    // time, so a value stored in the wrong list is caught.
    readings.renderMs = frame + 0.1;
    readings.evaluateMs = frame + 0.2;
    readings.dabMs = frame + 0.3;
    readings.gpuMs = frame + 0.4;
    readings.gpuPreviewDrew = frame % 2 == 0;
    // A running total and not a count for this frame, so the same number twice means that nothing
    // new landed.
    readings.hairUpdates = hairUpdates;
    readings.workerDabMs = frame + 0.5;
    return readings;
}

TEST(LiveBenchmarkProgress, TenWarmUpFramesThenTheRoundsAreMeasured) {
    for (const int rounds : {1, 4}) {
        LiveBenchmarkProgress progress = liveBenchmarkProgress(rounds);
        int frames = 0;
        bool more = true;
        while (more) {
            // The return value asks for another frame. It turns false on the last measured one, so
            // the frame counter ends at rounds + 10.
            more = recordLiveFrame(progress, readingsOfFrame(frames, 0));
            ++frames;
            // Ends the test if the run never says it is done; the loop has no other way out.
            ASSERT_LE(frames, rounds + 10) << "frames go on past the run";
        }
        EXPECT_EQ(frames, rounds + 10);
        EXPECT_EQ(progress.remaining, 0);
        const LiveBenchmarkState& measured = progress.measured;
        // Asserted and not just expected, because the loop below indexes these lists up to rounds.
        ASSERT_EQ(measured.intervals.size(), std::size_t(rounds));
        ASSERT_EQ(measured.renderMs.size(), std::size_t(rounds));
        ASSERT_EQ(measured.evaluateMs.size(), std::size_t(rounds));
        ASSERT_EQ(measured.dabMs.size(), std::size_t(rounds));
        ASSERT_EQ(measured.gpuMs.size(), std::size_t(rounds));
        // The first measured frame is the eleventh drawn.
        for (int k = 0; k < rounds; ++k) {
            EXPECT_DOUBLE_EQ(measured.renderMs[k], 10 + k + 0.1);
            EXPECT_DOUBLE_EQ(measured.evaluateMs[k], 10 + k + 0.2);
            EXPECT_DOUBLE_EQ(measured.dabMs[k], 10 + k + 0.3);
            EXPECT_DOUBLE_EQ(measured.gpuMs[k], 10 + k + 0.4);
            // Intervals come from a real clock, so no exact value can be expected.
            EXPECT_GE(measured.intervals[k], 0.0);
        }
        // Even frames draw the preview. With 4 rounds the measured frames are 10 to 13, of which
        // 10 and 12 count, giving 2; the five even warm-up frames must not be added.
        int previewFrames = 0;
        for (int k = 0; k < rounds; ++k)
            previewFrames += (10 + k) % 2 == 0;
        EXPECT_EQ(measured.gpuPreviewFrames, previewFrames);
        EXPECT_TRUE(measured.handlerMs.empty()) << "steps are booked by the step, not the frame";
    }
}

TEST(LiveBenchmarkProgress, HairUpdatesAreListedAtTheMeasuredFramesThatSawThem) {
    LiveBenchmarkProgress progress = liveBenchmarkProgress(5);
    // Frame 9 (warm-up) updates, the first measured frame sees no change; frames 12 and 14
    // see one update each, frame 13 none.
    const uint64_t updates[15] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3};
    // Five rounds and ten warm-up frames make exactly the 15 entries of the table.
    for (int frame = 0; frame < 15; ++frame)
        recordLiveFrame(progress, readingsOfFrame(frame, updates[frame]));
    const LiveBenchmarkState& measured = progress.measured;
    // Frames 12 and 14 add their worker times, 12.5 and 14.5. Frame 9's change came during the
    // warm-up and frame 10 repeats its count, so neither is listed.
    EXPECT_EQ(measured.workerDabMs, (std::vector<double>{12.5, 14.5}));
    // The landing time is taken from the frame's dabMs reading, hence the .3 endings.
    EXPECT_EQ(measured.landingMs, (std::vector<double>{12.3, 14.3}));
    ASSERT_EQ(measured.updateTimes.size(), 2u);
    EXPECT_LE(measured.updateTimes[0], measured.updateTimes[1]);
    EXPECT_EQ(progress.lastHairUpdates, 3u);
}

// The warm-up frames still have to keep the last count up to date, as the first measured frame is
// compared with it.
TEST(LiveBenchmarkProgress, TheFirstMeasuredFrameCountsAChangeSinceTheWarmUp) {
    LiveBenchmarkProgress progress = liveBenchmarkProgress(1);
    for (int frame = 0; frame < 10; ++frame)
        recordLiveFrame(progress, readingsOfFrame(frame, 0));
    // The count jumps from 0 to 7 in one frame and gives one entry, not seven. This is also the
    // single measured frame, so the call returns false.
    EXPECT_FALSE(recordLiveFrame(progress, readingsOfFrame(10, 7)));
    EXPECT_EQ(progress.measured.workerDabMs, (std::vector<double>{10.5}));
}

TEST(LiveBenchmarkProgress, TheFirstFrameWithAHairUpdateAfterThePressIsTimedWarmUpOrNot) {
    // Frame 3 lies in the warm-up and frame 12 among the measured frames; the time from the press
    // must be taken in both.
    for (const int updatedAt : {3, 12}) {
        SCOPED_TRACE(updatedAt);
        LiveBenchmarkProgress progress = liveBenchmarkProgress(5);
        // Two updates landed before the press; the first frame sees none since.
        progress.hairUpdatesAtPress = 2;
        recordLiveFrame(progress, readingsOfFrame(0, 2));
        EXPECT_FALSE(progress.measured.firstUpdateMs) << "no press yet";
        // Starting this timer is what marks the press; until then no frame can set firstUpdateMs.
        progress.sincePress.start();
        for (int frame = 1; frame < 15; ++frame) {
            // The count stays at the press's 2 until updatedAt and is 3 from there on, so the
            // value must appear at that very frame and then remain.
            recordLiveFrame(progress, readingsOfFrame(frame, frame < updatedAt ? 2 : 3));
            EXPECT_EQ(progress.measured.firstUpdateMs.has_value(), frame >= updatedAt) << frame;
            if (frame == updatedAt) {
                ASSERT_TRUE(progress.measured.firstUpdateMs);
                EXPECT_GE(*progress.measured.firstUpdateMs, 0.0);
                // The timer is read again after the frame was recorded, so it bounds the stored
                // time from above. Dividing nanoseconds by 1e6 gives milliseconds.
                EXPECT_LE(*progress.measured.firstUpdateMs,
                          double(progress.sincePress.nsecsElapsed()) / 1e6);
            }
        }
        const double first = *progress.measured.firstUpdateMs;
        recordLiveFrame(progress, readingsOfFrame(15, 4));
        EXPECT_EQ(*progress.measured.firstUpdateMs, first) << "only the first update is timed";
    }
}

TEST(LiveBenchmarkProgress, TheCursorWalksACircleAroundTheCentre) {
    const QPointF centre(400.0, 240.0);
    const QSize view(800, 600);
    // 3 % of the smaller side.
    for (const int n : {0, 1, 7, 63}) {
        // The smaller side is 600, so the radius is 0.03 * 600 = 18, and the angle grows by 0.05
        // radians a step.
        const QPointF at = liveCursorAt(centre, view, n);
        EXPECT_NEAR(std::hypot(at.x() - centre.x(), at.y() - centre.y()), 18.0, 1e-9) << n;
        // atan2 answers between -pi and pi, so the expected angle is folded into the same range:
        // step 63 is at 3.15 radians, just past pi, and reads as about -3.133.
        EXPECT_NEAR(std::atan2(at.y() - centre.y(), at.x() - centre.x()),
                    std::remainder(0.05 * n, 2.0 * M_PI), 1e-9)
            << n;
    }
    // In a narrow view the width is the smaller side: 0.03 * 100 = 3, and step 0 points straight
    // right, to 403.
    EXPECT_NEAR(liveCursorAt(centre, QSize(100, 900), 0).x(), 403.0, 1e-9);
}

// The value is 0.2 + 0.002 * (n mod 50): step 49 gives 0.298, step 50 is back at 0.2. The
// tolerance is for decimals that binary cannot hold exactly.
TEST(LiveBenchmarkProgress, ParameterValuesStepBy0002AndStartAgainEvery50Steps) {
    const struct {
        int n;
        double value;
    } cases[] = {{1, 0.202}, {2, 0.204}, {49, 0.298}, {50, 0.2}, {51, 0.202}, {100, 0.2}};
    for (const auto& c : cases)
        EXPECT_NEAR(liveParamValue(c.n), c.value, 1e-12) << c.n;
}

} // namespace
} // namespace velloran::app
