// How a lines frame's steps are sized.
#include "app/viewport/LinesSlices.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran::app {
namespace {

TEST(LinesSlices, AStepDrawsWhatItsTimeAllowsAndAFrameWithinOneAndAHalfStepsIsWhole) {
    const struct {
        uint64_t total;
        double msPerSegment;
        double stepMs;
        uint64_t perStep;
    } cases[] = {
        {1'000'000, 1e-3, 0.0, 0}, // slicing off
        {1'000'000, 0.0, 35.0, 0}, // no cost known
        {105, 0.5, 35.0, 0},       // 52.5 ms: within one and a half steps
        {106, 0.5, 35.0, 70},      // just past
        {1'000'000, 3e-4, 35.0, 116'666},
        {100, 1.0, 0.5, 1}, // at least a segment a step
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesFrameStepSegments(c.total, c.msPerSegment, c.stepMs), c.perStep)
            << c.total << " segments at " << c.msPerSegment << " ms, steps of " << c.stepMs;
}

TEST(LinesSlices, AFrameInStepsGoesOnInStepsOfItsTimeHoweverLittleIsLeft) {
    LinesSlices slices;
    slices.msPerSegment = 3e-4;
    slices.open = true;
    slices.total = 160'000;
    slices.next = 100'000;
    slices.lastStep = 100'000;
    // 20 ms for 100k segments: the cost goes to 2.5e-4 ms, and the whole frame would now be
    // within one and a half steps; its rest still goes on in steps of 35 ms.
    slices.noteStep(20.0, 35.0);
    EXPECT_DOUBLE_EQ(slices.msPerSegment, 2.5e-4);
    EXPECT_EQ(slices.perStep, 140'000u);

    slices.open = false;
    slices.perStep = 7;
    slices.noteStep(20.0, 35.0);
    EXPECT_EQ(slices.perStep, 7u) << "no frame open";
}

// The paint that shows the frame comes in a turn of its own, after the last step's end: the last
// step is a whole one, however much of one is left.
TEST(LinesSlices, TheFramesLastStepIsAWholeStep) {
    const struct {
        uint64_t total;
        uint64_t perStep;
    } cases[] = {
        {160'000, 140'000}, // 60k left
        {200'000, 140'000}, // 100k left
        {240'000, 140'000}, // 140k left, one step's worth
        {250'000, 140'000}, // 150k left: not the last step yet
    };
    for (const auto& c : cases) {
        LinesSlices slices;
        slices.msPerSegment = 2.5e-4;
        slices.open = true;
        slices.total = c.total;
        slices.next = 100'000;
        slices.lastStep = 100'000;
        slices.noteStep(25.0, 35.0); // the cost stays 2.5e-4 ms
        EXPECT_EQ(slices.perStep, c.perStep) << c.total - slices.next << " left";
    }
}

TEST(LinesSlices, ATimedStepMovesTheCostHalfwayAndOthersLeaveIt) {
    EXPECT_DOUBLE_EQ(nextMsPerSegment(3e-4, 100'000, 50.0), 0.5 * (3e-4 + 5e-4));
    EXPECT_DOUBLE_EQ(nextMsPerSegment(3e-4, 100, 50.0), 3e-4) << "too few segments to time";
    EXPECT_DOUBLE_EQ(nextMsPerSegment(3e-4, 100'000, 0.0), 3e-4);
    EXPECT_DOUBLE_EQ(nextMsPerSegment(3e-4, 100'000, std::numeric_limits<double>::infinity()),
                     3e-4);
}

// A frame of 100k segments whose opaque pass ends at 30k, in steps of 25k.
TEST(LinesSlices, WhileTheTranslucentPipelineIsFreshItsFirstStepCompilesItAndDrawsLittle) {
    const struct {
        uint64_t from;
        bool fresh;
        uint64_t end;
    } cases[] = {
        {0, false, 25'000},       // a pipeline that drew: steps run across the passes
        {25'000, false, 50'000},  //
        {90'000, false, 100'000}, //
        {0, true, 25'000},        // the opaque pass alone
        {25'000, true, 30'000},   // ends with the opaque pass
        {30'000, true, 31'024},   // the compile and a token of translucent segments
        {99'500, true, 100'000},  // within the frame
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesStepEnd(c.from, 25'000, 100'000, 30'000, c.fresh), c.end)
            << "from " << c.from << (c.fresh ? ", fresh" : "");
    EXPECT_EQ(linesStepEnd(25'000, 25'000, 30'000, 30'000, true), 30'000) << "no translucent pass";
    EXPECT_LT(linesStepEnd(30'000, 25'000, 100'000, 30'000, true) - 30'000, uint64_t(8192))
        << "too few to time, so the compile teaches no cost";
    EXPECT_DOUBLE_EQ(nextMsPerSegment(4.5e-4, 1024, 35.0), 4.5e-4);
}

} // namespace
} // namespace velloran::app
