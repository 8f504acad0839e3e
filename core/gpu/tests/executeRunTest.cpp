/*
 * Checks how a recorded run is turned into engine calls, using an engine that keeps what it was
 * asked to do instead of a GPU. Most tests fill a RunRecording by hand and pass it to executeRun,
 * while the strand test goes through the engine's own upload and run. The results are then read
 * back from the engine's lists of dispatches, copies and constants and from its counters. The
 * refusal tests also rely on the order of work: a run that is turned down must throw before any
 * state is saved.
 */
#include "RecordingEngine.h"
#include "planFixtures.h"

#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"
#include "gpu/detail/RunRecording.h"
#include "gpu/detail/executeRun.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using detail::RunRecording;
using test::RecordingEngine;
using test::thrownBy;

// Up to maxGroups the groups form one row; beyond that, rows are full width and their number is
// rounded up. For 131071 groups, two rows of 65535 hold 131070, so the last group needs a third
// row. The grid can therefore cover more groups than were asked for: 5 at 2 per row gives 2 by 3,
// which is 6.
TEST(ExecuteRun, GroupsRunAsRowsOfAtMostMaxGroups) {
    struct Case {
        uint64_t groups;
        uint64_t maxGroups;
        uint32_t x;
        uint32_t y;
    };
    const Case cases[] = {
        {0, 65535, 0, 0},         {1, 65535, 1, 1},
        {65534, 65535, 65534, 1}, {65535, 65535, 65535, 1},
        {65536, 65535, 65535, 2}, {131071, 65535, 65535, 3},
        {70000, 1000, 1000, 70},  {5, 2, 2, 3},
    };
    for (const Case& c : cases) {
        RecordingEngine engine;
        engine.setMaxGroups(c.maxGroups);
        RunRecording run;
        run.dispatch(kernel::Smooth, LookBindings{}, c.groups, timing::none, LookBlock{});
        detail::executeRun(engine, run, false, 0);
        ASSERT_EQ(engine.dispatches.size(), 1u) << c.groups;
        EXPECT_EQ(engine.dispatches[0].groupsX, c.x) << c.groups;
        EXPECT_EQ(engine.dispatches[0].groupsY, c.y) << c.groups;
        // The row width is also written into the constants, so it must match the width dispatched.
        EXPECT_EQ(engine.constants.at(0).dispatch[0], c.x) << c.groups;
    }
}

TEST(ExecuteRun, OneGroupPerRowRefusesSeventyThousandGroups) {
    RecordingEngine engine;
    engine.setMaxGroups(1);
    RunRecording run;
    run.dispatch(kernel::Smooth, LookBindings{}, 70000, timing::none, LookBlock{});
    // With one group per row, 70000 groups would need 70000 rows, which is refused, while the
    // 65535 rows tried below are accepted.
    EXPECT_EQ(thrownBy([&] { detail::executeRun(engine, run, false, 0); }),
              "GPU preview: more points than a dispatch takes");
    EXPECT_TRUE(engine.dispatches.empty());
    EXPECT_EQ(engine.saveStates, 0);
    // The refused recording is left usable, so changing its group count is enough to run it again.
    run.commands[0].groups = 65535;
    detail::executeRun(engine, run, false, 0);
    ASSERT_EQ(engine.dispatches.size(), 1u);
    EXPECT_EQ(engine.dispatches[0].groupsX, 1u);
    EXPECT_EQ(engine.dispatches[0].groupsY, 65535u);
}

// A run over one-point strands: Smooth takes one group per strand.
TEST(ExecuteRun, ASmoothRunOverMoreThan65535StrandsTakesTwoRows) {
    for (const uint64_t strands : {65535u, 65536u}) {
        RecordingEngine engine;
        engine.uploadStrands(test::uniformStrands(strands, 1), nullptr, nullptr);
        // Drops whatever the upload recorded, so that the checks see the run alone.
        engine.clearRecords();
        engine.run(test::chainOf({LookKind::Smooth}), false, {});
        const auto smooth = engine.dispatchesOf(kernel::Smooth);
        ASSERT_EQ(smooth.size(), 1u);
        EXPECT_EQ(smooth[0].groupsX, 65535u) << strands;
        EXPECT_EQ(smooth[0].groupsY, strands == 65535u ? 1u : 2u);
        EXPECT_EQ(engine.blockOf(smooth[0]).dispatch[0], 65535u);
    }
    RecordingEngine engine;
    engine.uploadStrands(test::uniformStrands(70000, 1), nullptr, nullptr);
    engine.clearRecords();
    engine.setMaxGroups(1);
    EXPECT_EQ(thrownBy([&] { engine.run(test::chainOf({LookKind::Smooth}), false, {}); }),
              "GPU preview: more points than a dispatch takes");
    EXPECT_TRUE(engine.dispatches.empty());
    EXPECT_EQ(engine.saveStates, 0);
}

// A repeated command stores two blocks however often it runs, and its dispatches take them in
// turn. Three repeats use blocks 1, 2, 1, so the command after them starts at block 3, and five
// dispatches need four blocks.
TEST(ExecuteRun, ARepeatedCommandAlternatesItsTwoBlocks) {
    RecordingEngine engine;
    RunRecording run;
    LookBlock first;
    // The values 10 and 11 only mark the blocks, to tell them apart in the recorded constants.
    first.flag[3] = 10;
    LookBlock second;
    second.flag[3] = 11;
    run.dispatch(kernel::Length, LookBindings{}, 3, timing::none, LookBlock{});
    run.dispatchRepeated(kernel::GridSor, LookBindings{}, 7, 3, timing::none, first, second);
    run.dispatch(kernel::Length, LookBindings{}, 3, timing::none, LookBlock{});
    detail::executeRun(engine, run, false, 0);
    ASSERT_EQ(engine.dispatches.size(), 5u);
    const uint64_t blocks[] = {0, 1, 2, 1, 3};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(engine.dispatches[k].block, blocks[k]) << k;
    ASSERT_EQ(engine.constants.size(), 4u);
    EXPECT_EQ(engine.constants[1].flag[3], 10u);
    EXPECT_EQ(engine.constants[2].flag[3], 11u);
    EXPECT_EQ(engine.constants[1].dispatch[0], 7u);
    EXPECT_EQ(engine.constants[2].dispatch[0], 7u);
}

TEST(ExecuteRun, BlocksOutOfStepWithTheCommandsAreRefused) {
    RecordingEngine engine;
    RunRecording run;
    run.dispatch(kernel::Length, LookBindings{}, 1, timing::none, LookBlock{});
    // One dispatch owns one block, so this extra one makes the counts disagree.
    run.blocks.push_back(LookBlock{});
    EXPECT_EQ(thrownBy([&] { detail::executeRun(engine, run, false, 0); }),
              "GPU preview: the dispatches' constants are out of step");
    EXPECT_EQ(engine.saveStates, 0);
}

TEST(ExecuteRun, CopiesTakeNoBlockAndDefaultToThePointArray) {
    RecordingEngine engine;
    engine.pointCount = 5;
    engine.targetsBound = true;
    RunRecording run;
    // A size of 0 stands for the whole point array: 5 points of 12 bytes make 60.
    run.copy(slot::points, slot::positions, 0);
    // The fourth argument is the target offset, and the source offset follows it unless a fifth is
    // given, as in the next copy.
    run.copy(slot::widths, slot::madeWidths, 8, 4);
    run.copy(slot::nodeBuffer(0, 1), slot::madeWidths, 12, 8, 0);
    run.dispatch(kernel::Length, LookBindings{}, 1, 1, LookBlock{});
    EXPECT_EQ(detail::executeRun(engine, run, false, 0), 3u);
    ASSERT_EQ(engine.copies.size(), 3u);
    EXPECT_EQ(engine.copies[0].bytes, 60u);
    EXPECT_EQ(engine.copies[1].sourceOffset, 4u);
    EXPECT_EQ(engine.copies[1].targetOffset, 4u);
    EXPECT_EQ(engine.copies[2].sourceOffset, 0u);
    EXPECT_EQ(engine.copies[2].targetOffset, 8u);
    ASSERT_EQ(engine.dispatches.size(), 1u);
    // Three copies come first, yet the dispatch still gets block 0, because copies do not advance
    // the block index.
    EXPECT_EQ(engine.dispatches[0].block, 0u);
    EXPECT_EQ(engine.publishes, 0);
    EXPECT_EQ(engine.restoredWith, 3u);
}

} // namespace
} // namespace velloran::gpu
