/*
 * Runs hand-made plans on an engine that records its work, then checks which kernels were
 * dispatched, in what order, with which buffers and which constants. Each test sets only the node
 * words and inputs it is about, calls run, and reads the recorded dispatches, copies, borrows and
 * timing entries. A node's result moves between the slots points, scratch0 and positions, so many
 * checks are about one pass reading what an earlier one wrote. Some tests run the same engine
 * twice, because uploads and finished centre passes carry over from run to run.
 */
#include "RecordingEngine.h"
#include "handBinding.h"
#include "planFixtures.h"

#include "gpu/ClumpInputs.h"
#include "gpu/CollideInputs.h"
#include "gpu/CurlInputs.h"
#include "gpu/FieldProgram.h"
#include "gpu/FlowInputs.h"
#include "gpu/HairGridInputs.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookCentersRun.h"
#include "gpu/LookSlots.h"
#include "gpu/MeshCutInputs.h"
#include "gpu/RootInputs.h"
#include "gpu/TieInputs.h"
#include "gpu/detail/RunRecording.h"
#include "gpu/detail/dispatchSequences.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "simulation/HairGridGpuInputs.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace velloran::gpu {
namespace {

using test::chainOf;
using test::nodeOf;
using test::planOf;
using test::RecordingEngine;
using test::shared;

// Shorthand for buffer k of the node at an index in the plan. A binding of -1 in the checks below
// means that nothing is bound there.
int nb(int node, int k) { return slot::nodeBuffer(node, k); }

// An engine holding `count` strands of three points, its upload's records forgotten.
struct Engine {
    RecordingEngine e;
    explicit Engine(uint64_t count = 3) {
        e.uploadStrands(test::uniformStrands(count, 3), nullptr, nullptr);
        // The upload itself is recorded too, so it is cleared and the tests see only what their
        // run adds.
        e.clearRecords();
    }
    // The timing categories of the run's entries, in order.
    std::vector<int32_t> categories() const {
        // The last entry of a run is -2 in all the tests below. It closes the time of the node
        // before it.
        std::vector<int32_t> found;
        for (const TimingEntry& entry : e.timingEntries)
            found.push_back(entry.category);
        return found;
    }
};

TEST(DispatchSequences, AMergeWhoseInputACoversAllStrandsAddsNoCopyForInputB) {
    for (const bool branch : {false, true}) {
        Engine s;
        LookPlan plan = chainOf({LookKind::Merge});
        // Input a has 3 strands, which is all the engine holds, so nothing is left for input b.
        plan.nodes[0].flags[0] = 3;
        if (branch) {
            LookCentersRun run;
            run.strands = test::uniformStrands(0, 3);
            // In the second round a branch is present but has no strands. It must not lead to an
            // empty copy.
            plan.inputs[0].branchRun = shared(run);
        }
        s.e.run(plan, false, {});
        ASSERT_EQ(s.e.copies.size(), 1u) << branch;
        EXPECT_EQ(s.e.copies[0].source, slot::points);
        EXPECT_EQ(s.e.copies[0].target, slot::positions);
        // Three strands of three points at 12 bytes each make 108 bytes.
        EXPECT_EQ(s.e.copies[0].bytes, 108u);
        EXPECT_EQ(s.e.resultSlot, slot::positions);
    }
}

TEST(DispatchSequences, AMergeTakesInputBFromItsBranchRun) {
    // Four strands after the merge: one from input a and three from the branch.
    Engine s(4);
    LookPlan plan = chainOf({LookKind::Length, LookKind::Merge});
    plan.nodes[1].flags[0] = 1;
    LookCentersRun branch;
    branch.strands = test::uniformStrands(3, 3);
    // The branch ends with a Width, so it has made widths of its own and the merge has to join
    // widths as well as points.
    branch.plan = chainOf({LookKind::Width});
    plan.inputs[1].branchRun = shared(branch);
    s.e.run(plan, false, {});
    // The branch runs on an engine of its own. The merge borrows that engine's result buffers into
    // its node buffers 0 and 1 and does not compute them again.
    auto* sibling = dynamic_cast<RecordingEngine*>(s.e.nodeSiblings.at(1).get());
    ASSERT_NE(sibling, nullptr);
    ASSERT_EQ(s.e.borrows.size(), 2u);
    EXPECT_EQ(s.e.borrows[0].slot, nb(1, 0));
    EXPECT_EQ(s.e.borrows[0].siblingSlot, slot::positions);
    EXPECT_EQ(s.e.borrows[1].slot, nb(1, 1));
    EXPECT_EQ(s.e.borrows[1].siblingSlot, slot::madeWidths);
    // Input a's 3 points, then input b's 9 from the branch; the widths likewise.
    const std::vector<std::array<uint64_t, 5>> expected = {
        {uint64_t(slot::scratch0), uint64_t(slot::positions), 36, 0, 0},
        {uint64_t(nb(1, 0)), uint64_t(slot::positions), 108, 0, 36},
        {uint64_t(slot::widths), uint64_t(slot::madeWidths), 12, 0, 0},
        {uint64_t(nb(1, 1)), uint64_t(slot::madeWidths), 36, 0, 12}};
    ASSERT_EQ(s.e.copies.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const auto& c = s.e.copies[k];
        // Points take 12 bytes and widths 4. Input b therefore starts at byte 36 in the points and
        // at byte 12 in the widths, directly after input a's three points.
        EXPECT_EQ((std::array<uint64_t, 5>{uint64_t(c.source), uint64_t(c.target), c.bytes,
                                           c.sourceOffset, c.targetOffset}),
                  expected[k])
            << k;
    }
    EXPECT_EQ(s.e.resultSlot, slot::positions);
}

// The numbers differ from each other where possible, so a value that lands in the wrong word of
// the block shows up. The dilation sets how many dilate dispatches each pass makes.
HairGridLayout layoutOf(int32_t dilation) {
    HairGridLayout h;
    h.segments = {0, 0, 1, 0};
    h.cellSize = 0.5;
    h.dilation = dilation;
    h.pad = 6;
    h.blockDims = {1, 1, 1};
    h.blockCount = 1;
    h.strandSection = 0.25;
    h.strandWeight = 2.0;
    h.charge = 0.125;
    h.floorLateralLimit = 0.75f;
    return h;
}

TEST(DispatchSequences, StaticRunsOneGridPassAndSelfCollideThree) {
    struct Case {
        LookKind kind;
        std::size_t passes;
        std::size_t sweeps;
        uint32_t wordsPerNode;
    };
    // SelfCollide repeats the whole grid sequence three times, so it makes 3 * 96 = 288 GridSor
    // dispatches where Static makes 128.
    for (const Case c :
         {Case{LookKind::Static, 1, 128, 10}, Case{LookKind::SelfCollide, 3, 96, 24}}) {
        Engine s;
        HairGridLayout layout = layoutOf(2);
        // Varying widths make the splat read the width buffer, which is checked further down as
        // its aux2.
        layout.widthsVary = true;
        layout.floorBandCells = shared(std::vector<uint32_t>{1});
        HairGridInputs inputs;
        inputs.layout = shared(layout);
        LookPlan plan = chainOf({c.kind});
        plan.nodes[0].flags2 = {11, 12, 0, 0};
        plan.inputs[0].hairGrid = shared(inputs);
        s.e.run(plan, false, {});
        const uint32_t kind = kindNumber(c.kind);
        EXPECT_EQ(s.e.dispatchesOf(kernel::GridClear).size(), c.passes);
        EXPECT_EQ(s.e.dispatchesOf(kernel::GridDilate).size(), 2 * c.passes);
        const auto sor = s.e.dispatchesOf(kernel::GridSor);
        ASSERT_EQ(sor.size(), c.passes * c.sweeps);
        for (std::size_t k = 0; k < c.sweeps; ++k) {
            // The sweeps take turns between two neighbouring blocks that differ in flag 3, which
            // gives the parity of the sweep. Two blocks are enough for any number of sweeps.
            EXPECT_EQ(sor[k].block, sor[0].block + (k & 1)) << k;
            EXPECT_EQ(s.e.blockOf(sor[k]).flag[3], k & 1) << k;
        }
        const auto walks = s.e.dispatchesOf(kernel::GridWalk);
        ASSERT_EQ(walks.size(), c.passes);
        // All grid passes together count as one timed entry under the node's kind.
        EXPECT_EQ(s.categories(), (std::vector<int32_t>{int32_t(kind), -2}));
        EXPECT_EQ(s.e.dispatches.back().kernel, kernel::GridWalk);
        // Even the last walk takes the node's original input and writes the result slot.
        EXPECT_EQ(walks.back().bindings.in, slot::points);
        EXPECT_EQ(walks.back().bindings.out, slot::positions);
        EXPECT_EQ(walks.back().bindings.aux0, nb(0, 6));
        const auto bounds = s.e.dispatchesOf(kernel::GridBounds);
        EXPECT_EQ(bounds[0].bindings.in, slot::points);
        if (c.passes > 1) {
            // The grid of a later pass is built from the strands as the pass before left them.
            // Reading the input again would make all three passes build the same grid.
            EXPECT_EQ(bounds[1].bindings.in, slot::positions) << "later passes read the result";
        }
        const auto splat = s.e.dispatchesOf(kernel::GridSplat);
        EXPECT_EQ(splat[0].bindings.aux2, slot::widths);
        EXPECT_EQ(s.e.dispatchesOf(kernel::GridZero)[0].groupsX, 216u);
        EXPECT_EQ(s.e.dispatchesOf(kernel::GridClear)[0].groupsX, 4u);

        const LookBlock& grid = s.e.blockOf(s.e.dispatchesOf(kernel::GridClear)[0]);
        const bool isStatic = c.kind == LookKind::Static;
        EXPECT_EQ(grid.value[1], 0.5f);
        EXPECT_EQ(grid.value[2], 0.25f);
        EXPECT_EQ(grid.value[3], 0.75f);
        EXPECT_EQ(grid.flag[0], isStatic ? 5u : 6u);
        EXPECT_EQ(grid.flag[1], 2u);
        EXPECT_EQ(grid.flag[2], 6u);
        EXPECT_EQ(grid.octaveSeeds[0], isStatic ? 0u : 11u);
        EXPECT_EQ(grid.octaveSeeds[2], std::bit_cast<uint32_t>(isStatic ? 1.8f : 1.7f));
        // All bits set means that there is no table. Zero would not do, since it is a valid first
        // word.
        EXPECT_EQ(grid.octaveSeeds[3], 0xFFFFFFFFu) << "no wall table";
        EXPECT_EQ(grid.octaveSeeds[8], std::bit_cast<uint32_t>(1.0f));
        EXPECT_EQ(grid.octaveSeeds[12], c.wordsPerNode);
        // This is 2 to the power 35, which a float holds exactly, so the comparison for equality
        // is sound.
        EXPECT_EQ(grid.value2[0], 34359738368.0f);
        EXPECT_EQ(grid.value2[1], isStatic ? 0.125f : 0.25f);
        EXPECT_EQ(grid.value2[2], 2.0f);
        // The grid has 6 * 6 * 6 = 216 entries, the same number as the groups of GridZero above.
        EXPECT_EQ(grid.flag2, (std::array<uint32_t, 4>{6, 6, 6, 216}));
        // The size in bytes grows with the words per node: 552960 for Static with 10 words and
        // 1327104 for SelfCollide with 24.
        EXPECT_EQ(s.e.buffers[nb(0, 2)].size(), 256u * 216u * c.wordsPerNode);
        if (!isStatic) {
            const auto pushes = s.e.dispatchesOf(kernel::SelfCollidePush);
            ASSERT_EQ(pushes.size(), 3u);
            for (uint32_t k = 0; k < 3; ++k)
                EXPECT_EQ(s.e.blockOf(pushes[k]).flag[3], k);
        }
    }
}

TEST(DispatchSequences, AGridThatOverflowedFailsTheRunAfterItRan) {
    Engine s;
    HairGridInputs inputs;
    inputs.layout = shared(layoutOf(0));
    LookPlan plan = chainOf({LookKind::SelfCollide});
    plan.inputs[0].hairGrid = shared(inputs);
    s.e.run(plan, false, {});
    const auto clears = s.e.dispatchesOf(kernel::GridClear);
    ASSERT_EQ(clears.size(), 3u);
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(s.e.blockOf(clears[k]).flag[3], k) << "only the first pass clears word 17";

    // The recording engine's buffers keep what is written into them between runs.
    std::vector<uint8_t>& grid = s.e.buffers.at(nb(0, 1));
    // Buffers are held as bytes, so word 17 starts at byte 68. The recording engine does not
    // execute kernels, so nothing clears the mark again and the next run finds it.
    grid[4 * 17] = 1;
    s.e.clearRecords();
    EXPECT_EQ(test::thrownBy([&] { s.e.run(plan, false, {}); }),
              "GPU preview: the hair grid needs more blocks than were reserved");
    // The overflow is known only from the grid's contents after the dispatches, so the run cannot
    // refuse beforehand. It fails once the work is done.
    EXPECT_FALSE(s.e.dispatches.empty()) << "the run was executed before its grid was read";
}

TEST(DispatchSequences, CollideSmoothsInASecondPassOnlyWhenAsked) {
    for (const float smoothing : {0.0f, 0.5f}) {
        Engine s;
        LookPlan plan = chainOf({LookKind::Collide});
        // Smoothing is the one input that differs between the rounds. At 0 the second pass would
        // change nothing and is left out together with its buffer.
        plan.nodes[0].values2[1] = smoothing;
        CollideInputs collide;
        collide.fromInput2 = 2;
        plan.inputs[0].collide = shared(collide);
        s.e.run(plan, false, {});
        const auto passes = s.e.dispatchesOf(kernel::Collide);
        // The entry is the same in both rounds, so the second pass is counted in the node's own
        // time.
        EXPECT_EQ(s.categories(), (std::vector<int32_t>{9, -2}));
        EXPECT_EQ(s.e.blockOf(passes[0]).flag[2], 2u);
        EXPECT_EQ(passes[0].bindings.aux2, nb(0, 0));
        if (smoothing == 0.0f) {
            ASSERT_EQ(passes.size(), 1u);
            EXPECT_EQ(passes[0].bindings.out2, -1);
            continue;
        }
        ASSERT_EQ(passes.size(), 2u);
        // The first pass writes node buffer 1 and the second reads it as aux0, so their order is
        // fixed. Flag 1 tells the kernel which of the two it is running.
        EXPECT_EQ(passes[0].bindings.out2, nb(0, 1));
        EXPECT_EQ(s.e.blockOf(passes[0]).flag[1], 0u);
        EXPECT_EQ(passes[1].bindings.out2, -1);
        EXPECT_EQ(passes[1].bindings.aux0, nb(0, 1));
        EXPECT_EQ(passes[1].bindings.aux2, nb(0, 0));
        EXPECT_EQ(s.e.blockOf(passes[1]).flag[1], 1u);
        // The buffer holds one four-byte word for each of the three strands.
        EXPECT_EQ(s.e.buffers[nb(0, 1)].size(), 12u);
    }
}

TEST(DispatchSequences, ACoilByWidthAfterAWidthReadsTheMadeWidths) {
    for (const bool widthFirst : {false, true}) {
        Engine s;
        LookPlan plan =
            widthFirst ? chainOf({LookKind::Width, LookKind::Curl}) : chainOf({LookKind::Curl});
        plan.nodes.back().flags[0] = 3;
        s.e.run(plan, false, {});
        const auto curl = s.e.dispatchesOf(kernel::Curl);
        ASSERT_EQ(curl.size(), 1u);
        // A Width earlier in the plan leaves its result in madeWidths, and the coil must use that.
        // Without one nothing is bound, and flag 3 tells the kernel so.
        EXPECT_EQ(curl[0].bindings.aux0, widthFirst ? slot::madeWidths : -1);
        EXPECT_EQ(s.e.blockOf(curl[0]).flag[3], widthFirst ? 1u : 0u);
        EXPECT_TRUE(s.e.dispatchesOf(kernel::CurlAxes).empty());
    }
}

TEST(DispatchSequences, CurlClumpsMakeTheirAxesFirst) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Curl});
    plan.nodes[0].flags[2] = 1;
    CurlInputs curl;
    curl.clumpOfStrand = shared(std::vector<uint32_t>{0, 1, 2});
    // The list begins with four offsets for the three clumps, 0, 1, 2, 3, and the members follow.
    // Each clump here has a single strand.
    curl.clumpMembers = shared(std::vector<uint32_t>{0, 1, 2, 3, 0, 1, 2});
    curl.clumpData = shared(std::vector<float>(24, 0.0f));
    curl.clumpCount = 3;
    plan.inputs[0].curl = shared(curl);
    s.e.run(plan, false, {});
    ASSERT_EQ(s.e.dispatches.size(), 2u);
    const auto& axes = s.e.dispatches[0];
    EXPECT_EQ(axes.kernel, kernel::CurlAxes);
    EXPECT_EQ(axes.groupsX, 2u);
    EXPECT_EQ(s.e.blockOf(axes).flag[0], 3u);
    // The axes go into node buffer 3, which the main pass reads as aux1. Were the two dispatches
    // swapped, the strands would curl about axes from an earlier run or from none.
    EXPECT_EQ(axes.bindings.out, nb(0, 3));
    EXPECT_EQ(axes.bindings.aux0, nb(0, 1));
    EXPECT_EQ(axes.bindings.aux1, nb(0, 2));
    const auto& main = s.e.dispatches[1];
    EXPECT_EQ(main.bindings.aux0, nb(0, 0));
    EXPECT_EQ(main.bindings.aux1, nb(0, 3));
    EXPECT_EQ(main.bindings.aux2, nb(0, 2));
}

// Inputs for the default engine of three strands, all of which belong to centre 0. Each centre has
// four variation values and takes strand 0 as its source.
ClumpInputs clumpOf(uint64_t centres) {
    ClumpInputs c;
    c.centerCount = centres;
    c.centerOfStrand = shared(std::vector<uint32_t>(3, 0));
    c.centerNormals = shared(std::vector<Vec3f>(centres));
    c.variation = shared(std::vector<float>(4 * centres));
    c.chosenCenters = shared(std::vector<uint32_t>(centres, 0));
    return c;
}

TEST(DispatchSequences, ClumpCentresChosenFromStrandsRunEveryRun) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Clump});
    plan.inputs[0].clump = shared(clumpOf(70));
    // Centres taken from strands depend on the points coming in, which may change from run to run.
    // Unlike centres on curves they are therefore made again in each run.
    for (int run = 0; run < 2; ++run) {
        s.e.clearRecords();
        s.e.run(plan, false, {});
        ASSERT_EQ(s.e.dispatches.size(), 2u) << run;
        const auto& centres = s.e.dispatches[0];
        EXPECT_EQ(centres.kernel, kernel::Centers);
        // A group handles 64 centres, so 70 centres need a second group.
        EXPECT_EQ(centres.groupsX, 2u);
        EXPECT_EQ(centres.bindings.in, slot::points);
        EXPECT_EQ(centres.bindings.out, nb(0, 1));
        EXPECT_EQ(centres.bindings.aux0, nb(0, 2));
        EXPECT_EQ(s.e.blockOf(centres).flag[0], 70u);
        EXPECT_EQ(s.e.blockOf(centres).flag[2], 0u);
        const auto& clump = s.e.dispatches[1];
        EXPECT_EQ(clump.kernel, kernel::Clump);
        EXPECT_EQ(s.e.blockOf(clump).flag[3], 70u);
        EXPECT_EQ(clump.bindings.aux0, nb(0, 0));
        // The clump reads the centres from node buffer 1, where the pass before it has just
        // written them.
        EXPECT_EQ(clump.bindings.aux1, nb(0, 1));
    }
}

TEST(DispatchSequences, ClumpCentresOnCurvesRunOnceUntilNewCurves) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Clump});
    plan.nodes[0].values[2] = 0.5f;
    ClumpInputs clump = clumpOf(2);
    // Two centres with 32 points each. These curves are an input of their own and do not depend on
    // the strands, so one pass serves all later runs.
    clump.centerCurves = shared(std::vector<Vec3f>(64));
    plan.inputs[0].clump = shared(clump);
    s.e.run(plan, false, {});
    ASSERT_EQ(s.e.dispatchesOf(kernel::Centers).size(), 1u);
    const auto centres = s.e.dispatchesOf(kernel::Centers)[0];
    EXPECT_EQ(centres.bindings.aux0, -1);
    EXPECT_EQ(s.e.blockOf(centres).flag[1], 1u);
    EXPECT_EQ(s.e.blockOf(centres).flag[2], 1u);
    EXPECT_TRUE(s.e.nodeUploads[0].centresReady);
    s.e.clearRecords();
    s.e.run(plan, false, {});
    // The node's upload record remembers that the centres are ready, so the second run goes
    // straight to the clump.
    EXPECT_TRUE(s.e.dispatchesOf(kernel::Centers).empty());
    // The new curves have equal contents but are another object. That alone makes the centres run
    // again, so new data is noticed by its pointer and not by comparing values.
    clump.centerCurves = shared(std::vector<Vec3f>(64));
    plan.inputs[0].clump = shared(clump);
    s.e.clearRecords();
    s.e.run(plan, false, {});
    EXPECT_EQ(s.e.dispatchesOf(kernel::Centers).size(), 1u);
}

TEST(DispatchSequences, ACentrePassThatNeverRanIsRunAgain) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Clump, LookKind::Length});
    plan.nodes[0].values[2] = 0.5f;
    ClumpInputs clump = clumpOf(2);
    clump.centerCurves = shared(std::vector<Vec3f>(64));
    plan.inputs[0].clump = shared(clump);
    plan.nodes[1].kind = 28; // fails after the centre pass was recorded
    // Recording stops at the second node, so the centre pass recorded for the first never reaches
    // the GPU.
    EXPECT_EQ(test::thrownBy([&] { s.e.run(plan, false, {}); }),
              "GPU preview: a node this engine does not run");
    // If the flag were set while recording, the next run would skip the pass and clump towards
    // centres that were never made.
    EXPECT_FALSE(s.e.nodeUploads[0].centresReady);
    plan.nodes[1].kind = kindNumber(LookKind::Length);
    s.e.run(plan, false, {});
    // The records were not cleared in between, so a count of one also shows that the failed run
    // dispatched no centre pass.
    EXPECT_EQ(s.e.dispatchesOf(kernel::Centers).size(), 1u);
}

TEST(DispatchSequences, SharedClumpCentresPassThroughShare) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Clump});
    plan.nodes[0].values2[2] = 1.0f;
    plan.nodes[0].values[3] = 0.5f;
    ClumpInputs clump = clumpOf(2);
    clump.shareTable = shared(std::vector<uint32_t>(18, 0));
    plan.inputs[0].clump = shared(clump);
    s.e.run(plan, false, {});
    // Shared centres take a detour: the first Centers pass writes node buffer 5, Share turns that
    // into buffer 1, and a second Centers pass finishes with no strands bound. Only then does the
    // clump run.
    ASSERT_EQ(s.e.dispatches.size(), 4u);
    EXPECT_EQ(s.e.dispatches[0].kernel, kernel::Centers);
    EXPECT_EQ(s.e.dispatches[0].bindings.out, nb(0, 5));
    EXPECT_EQ(s.e.blockOf(s.e.dispatches[0]).flag[1], 0u);
    EXPECT_EQ(s.e.dispatches[1].kernel, kernel::Share);
    EXPECT_EQ(s.e.dispatches[1].bindings.in, nb(0, 5));
    EXPECT_EQ(s.e.dispatches[1].bindings.aux0, nb(0, 4));
    EXPECT_EQ(s.e.dispatches[1].bindings.out, nb(0, 1));
    EXPECT_EQ(s.e.dispatches[2].kernel, kernel::Centers);
    EXPECT_EQ(s.e.dispatches[2].bindings.in, -1);
    EXPECT_EQ(s.e.blockOf(s.e.dispatches[2]).flag[1], 1u);
    EXPECT_EQ(s.e.blockOf(s.e.dispatches[2]).flag[2], 1u);
    // Two centres of 32 points at 12 bytes give 768 bytes.
    EXPECT_EQ(s.e.buffers[nb(0, 5)].size(), 768u);
}

TEST(DispatchSequences, AWidthsAffectBlendsWidthsOnly) {
    struct Case {
        const char* name;
        LookPlan plan;
        int widthsBefore;
    };
    LookPlan single = chainOf({LookKind::Width});
    LookPlan twice = chainOf({LookKind::Width, LookKind::Width});
    for (LookPlan* plan : {&single, &twice}) {
        // The affect is set on the last node only. In the plan with two Widths the first stays at
        // full strength.
        plan->nodes.back().affectUsed = true;
        plan->nodes.back().pointWidths = true;
        plan->nodes.back().affect = 0.5f;
    }
    // Copied after the loop so that it has the same affect as the first plan and differs only in
    // pointWidths.
    LookPlan noWidths = single;
    noWidths.nodes[0].pointWidths = false;
    const Case cases[] = {{"one Width", single, slot::widths},
                          {"a second Width", twice, nb(1, 0)},
                          {"strands without widths", noWidths, -2}};
    for (const Case& c : cases) {
        Engine s;
        s.e.run(c.plan, false, {});
        const auto affect = s.e.dispatchesOf(kernel::Affect);
        // The value -2 is this table's own mark for a case where no blend is expected. It cannot
        // be mistaken for a slot, nor for the -1 of an empty binding.
        if (c.widthsBefore == -2) {
            EXPECT_TRUE(affect.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(affect.size(), 1u) << c.name;
        // A Width moves no points, so the blend has no point output and writes only the widths.
        EXPECT_EQ(affect[0].bindings.out, -1) << c.name;
        EXPECT_EQ(affect[0].bindings.out2, slot::madeWidths) << c.name;
        EXPECT_EQ(affect[0].bindings.aux1, c.widthsBefore) << c.name;
        EXPECT_EQ(affect[0].bindings.in, slot::points) << c.name;
        EXPECT_EQ(s.e.blockOf(affect[0]).flag[1], 1u) << c.name;
        EXPECT_EQ(s.e.blockOf(affect[0]).value[0], 0.5f) << c.name;
        // The node's time ends after its affect: the Width itself is not timed.
        const std::vector<int32_t> timed = c.widthsBefore == slot::widths
                                               ? std::vector<int32_t>{5, -2}
                                               : std::vector<int32_t>{5, 5, -2};
        EXPECT_EQ(s.categories(), timed) << c.name;
        EXPECT_EQ(s.e.dispatches.back().kernel, kernel::Affect) << c.name;
        if (c.widthsBefore == nb(1, 0)) {
            ASSERT_EQ(s.e.copies.size(), 2u);
            // The second Width overwrites madeWidths, which still holds the widths it has to be
            // blended with. They are saved in the node's buffer 0 first: nine points at 4 bytes
            // make 36.
            EXPECT_EQ(s.e.copies[0].source, slot::madeWidths);
            EXPECT_EQ(s.e.copies[0].target, nb(1, 0));
            EXPECT_EQ(s.e.copies[0].bytes, 36u);
        }
    }
}

TEST(DispatchSequences, AnAffectMappedFromATiesTailReadsItsChannel) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Tie, LookKind::Length});
    plan.nodes[0].flags[0] = 1;
    TieInputs tie;
    tie.startTriangles = shared(std::vector<int32_t>(3, -1));
    tie.strands = shared(std::vector<int32_t>{0});
    plan.inputs[0].tie = shared(tie);
    plan.nodes[1].affectUsed = true;
    plan.mapped = test::constantFields(2, 1);
    MappedParam& affect = plan.mapped.fields[1].slots[2];
    // Mode 2 goes with one value per point, nine in all. Since tieStep names step 0, the values
    // are read from that Tie's buffer during the run instead.
    affect = test::mappedValues(2, std::vector<float>(9, 0.0f));
    affect.tieStep = 0;
    affect.mapMin = 0.25f;
    affect.mapMax = 0.75f;
    s.e.run(plan, false, {});
    const auto lay = s.e.dispatchesOf(kernel::TieLay);
    ASSERT_EQ(lay.size(), 1u);
    EXPECT_EQ(lay[0].bindings.out2, nb(0, 4));
    // Bit 2 asks the lay pass to write the channel. It is set because a later node reads it, and
    // the test after this one shows the case without a reader.
    EXPECT_EQ(s.e.blockOf(lay[0]).flag[0] & 2u, 2u);
    EXPECT_EQ(s.e.buffers[nb(0, 4)].size(), 36u);
    const auto blend = s.e.dispatchesOf(kernel::Affect);
    ASSERT_EQ(blend.size(), 1u);
    // The blend takes its strength from the Tie's buffer, so the Tie has to come earlier in the
    // plan. Its in binding is the strands before the Length and its out binding is the slot with
    // the Length's result.
    EXPECT_EQ(blend[0].bindings.aux0, nb(0, 4));
    EXPECT_EQ(blend[0].bindings.in, slot::scratch0);
    EXPECT_EQ(blend[0].bindings.out, slot::positions);
    const LookBlock& block = s.e.blockOf(blend[0]);
    EXPECT_EQ(block.flag[0], 1u);
    EXPECT_EQ(block.value[1], 0.25f);
    EXPECT_EQ(block.value[2], 0.75f);
    EXPECT_EQ(block.field[0], 2u);
    EXPECT_EQ(block.field[1], 0u) << "a Tie's channel adds no values";
}

TEST(DispatchSequences, ATieNobodyReadsKeepsNoChannel) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Tie});
    // The node words are numbered 1 to 12 and most of the inputs have values of their own, so the
    // checks on the block show where each one ends up.
    plan.nodes[0].flags = {1, 7, 1, 0};
    plan.nodes[0].values = {1, 2, 3, 4};
    plan.nodes[0].values2 = {5, 6, 7, 8};
    plan.nodes[0].flags2 = {9, 10, 11, 12};
    TieInputs tie;
    tie.startTriangles = shared(std::vector<int32_t>(3, -1));
    tie.strands = shared(std::vector<int32_t>{0});
    tie.tailValues = shared(std::vector<float>(9, 0.0f));
    tie.scalpField = shared(std::vector<uint32_t>{1});
    tie.hasScalp = true;
    tie.cell = 0.5f;
    tie.band = 2.0f;
    tie.reach = 2.5f;
    tie.extent = 200.0f;
    tie.center = {1.0f, 2.0f, 3.0f};
    plan.inputs[0].tie = shared(tie);
    s.e.run(plan, false, {});
    ASSERT_EQ(s.e.dispatches.size(), 3u);
    EXPECT_EQ(s.e.dispatches[0].kernel, kernel::TieFrame);
    EXPECT_EQ(s.e.dispatches[0].groupsX, 1u);
    // Node buffer 5 links the three passes: the frame pass has it as aux1, the route pass as out2
    // and the lay pass as out3.
    EXPECT_EQ(s.e.dispatches[0].bindings.aux1, nb(0, 5));
    EXPECT_EQ(s.e.dispatches[1].kernel, kernel::TieRoute);
    EXPECT_EQ(s.e.dispatches[1].bindings.out2, nb(0, 5));
    EXPECT_EQ(s.e.dispatches[2].kernel, kernel::TieLay);
    EXPECT_EQ(s.e.dispatches[2].bindings.out2, -1);
    EXPECT_EQ(s.e.dispatches[2].bindings.out3, nb(0, 5));
    // The channel's buffer is not even reserved when no later node reads it.
    EXPECT_FALSE(s.e.hasBuffer(nb(0, 4)));
    EXPECT_EQ(s.e.buffers[nb(0, 3)].size(), 544u * 3u);
    const LookBlock& b = s.e.blockOf(s.e.dispatches[2]);
    EXPECT_EQ(b.value, (std::array<float, 4>{1, 2, 3, 2.0f}));
    // The fourth node value moves here, because its place in value is taken. The cell size of 0.5
    // follows it.
    EXPECT_EQ(b.value2, (std::array<float, 4>{5, 4, 0.5f, 2.0f}));
    EXPECT_EQ(b.flag,
              (std::array<uint32_t, 4>{1 | 4 | 8 | 16, 7, std::bit_cast<uint32_t>(2.5f), 0}));
    EXPECT_EQ(b.flag2, (std::array<uint32_t, 4>{9, 10, 11, std::bit_cast<uint32_t>(200.0f)}));
    // More floats go into the seed words by their bits, among them 6 and 8 from values2 and the
    // centre's x and z.
    EXPECT_EQ(b.octaveSeeds[0], std::bit_cast<uint32_t>(6.0f));
    EXPECT_EQ(b.octaveSeeds[2], std::bit_cast<uint32_t>(8.0f));
    EXPECT_EQ(b.octaveSeeds[3], std::bit_cast<uint32_t>(1.0f));
    EXPECT_EQ(b.octaveSeeds[5], std::bit_cast<uint32_t>(3.0f));
    EXPECT_EQ(b.octaveSeeds[6], 0u);
}

TEST(DispatchSequences, FlyawayAndTransformFindTheirSecondBlock) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Length, LookKind::Flyaway, LookKind::Transform});
    for (uint32_t k = 0; k < 16; ++k)
        plan.nodes[2].extra[k] = 100 + k;
    RootInputs roots;
    roots.frames = shared(std::vector<float>(24, 0.0f));
    plan.inputs[2].root = shared(roots);
    s.e.run(plan, false, {});
    const LookBlock& flyaway = s.e.blockOf(s.e.dispatchesOf(kernel::Flyaway).at(0));
    // Offsets are block indices times the three strands. Block 1 belongs to the Length, Flyaway
    // gets blocks 2 and 3 at 6 and 9, and Transform gets 4 and 5 at 12 and 15. A node with a
    // single block leaves table[2] at 0.
    EXPECT_EQ(flyaway.dataBlock, 6u);
    EXPECT_EQ(flyaway.table[2], 9u);
    const LookBlock& transform = s.e.blockOf(s.e.dispatchesOf(kernel::Transform).at(0));
    EXPECT_EQ(transform.dataBlock, 12u);
    EXPECT_EQ(transform.table[2], 15u);
    EXPECT_EQ(transform.octaveSeeds[0], 100u);
    // A Transform has no octaves, so its sixteen extra words travel in the seed words, in the same
    // order.
    EXPECT_EQ(transform.octaveSeeds[15], 115u);
    EXPECT_EQ(s.e.dispatchesOf(kernel::Transform)[0].bindings.aux0, nb(2, 0));
    EXPECT_EQ(s.e.blockOf(s.e.dispatchesOf(kernel::Length).at(0)).table[2], 0u);
}

TEST(DispatchSequences, TwistMakesItsClumpAxesFirst) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Twist});
    TwistInputs twist;
    twist.strandAxes = shared(std::vector<uint32_t>(12, 0));
    // The same layout as for Curl: four offsets, then the members of the three clumps.
    twist.clumpMembers = shared(std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2});
    twist.axisCount = 3;
    plan.inputs[0].twist = shared(twist);
    s.e.run(plan, false, {});
    ASSERT_EQ(s.e.dispatches.size(), 2u);
    EXPECT_EQ(s.e.dispatches[0].kernel, kernel::TwistAxes);
    EXPECT_EQ(s.e.dispatches[0].groupsX, 2u);
    // The axes are written before the Twist that turns the strands about them, as in the Curl
    // test.
    EXPECT_EQ(s.e.dispatches[0].bindings.out, nb(0, 1));
    EXPECT_EQ(s.e.dispatches[0].bindings.aux0, nb(0, 2));
    const LookBlock& b = s.e.blockOf(s.e.dispatches[1]);
    EXPECT_EQ(b.flag[0], 0u);
    EXPECT_EQ(b.flag[1], 3u);
    // These are the bits of the float nearest to 1/31. Comparing bits means that even a difference
    // in the last place fails.
    EXPECT_EQ(std::bit_cast<uint32_t>(b.value2[0]), 0x3d042108u);
}

TEST(DispatchSequences, FieldProgramsRunBeforeTheirNode) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Length});
    // The limit reaches the search for the longest strand too: only the first two of the three
    // strands may take part.
    plan.nodes[0].strandLimit = 2;
    FieldProgram program;
    // One instruction is four words. The list of previewed strands follows it in the same buffer,
    // which is why it starts at word 4 below.
    program.code = {{0, 0, 0, 0}};
    program.inputs = {};
    program.previewed = {0, 1};
    program.readsLongest = true;
    program.readsSource = true;
    program.low = 2.0f;
    program.high = 4.0f;
    plan.mapped = test::constantFields(1, 1);
    MappedParam& slot1 = plan.mapped.fields[0].slots[1];
    slot1 = test::mappedValues(1, {1.0f, 1.0f});
    slot1.program = shared(program);
    s.e.run(plan, false, {});
    EXPECT_EQ(s.e.buffers[slot::influence].size(), 12u);
    EXPECT_EQ(s.e.buffers[slot::longest].size(), 16u);
    ASSERT_EQ(s.e.dispatches.size(), 3u);
    const auto& longest = s.e.dispatches[0];
    // Three steps depend on each other: Longest finds the maximum, Field evaluates the program
    // with it and writes the mapped values, and Length reads those. Any other order would use
    // stale values.
    EXPECT_EQ(longest.kernel, kernel::Longest);
    EXPECT_EQ(longest.groupsX, 1u);
    EXPECT_EQ(longest.bindings.out, slot::longest);
    EXPECT_EQ(longest.bindings.aux0, slot::fieldPrograms);
    EXPECT_EQ(s.e.blockOf(longest).strandCount, 2u);
    EXPECT_EQ(s.e.blockOf(longest).aux[0], 4u);
    EXPECT_EQ(s.e.blockOf(longest).aux[1], 2u);
    const auto& field = s.e.dispatches[1];
    EXPECT_EQ(field.kernel, kernel::Field);
    EXPECT_EQ(field.bindings.out, slot::fields);
    EXPECT_EQ(field.bindings.aux1, slot::influence);
    EXPECT_EQ(field.bindings.aux2, slot::longest);
    const LookBlock& b = s.e.blockOf(field);
    // The two flags set on the program show as 2 and 4. The bit for reading the shape stays off.
    EXPECT_EQ(b.flag[0], 6u);
    EXPECT_EQ(b.flag[1], 0u);
    // The code starts at word 0 with one instruction, and the inputs would start at word 4 but
    // there are none.
    EXPECT_EQ(b.aux, (std::array<uint32_t, 4>{0, 1, 4, 0}));
    EXPECT_EQ(b.value2[0], 2.0f);
    EXPECT_EQ(b.value2[1], 4.0f);
    EXPECT_EQ(s.e.dispatches[2].kernel, kernel::Length);
    // Each parameter slot has two words in field, so the mode of slot 1 is at index 2.
    EXPECT_EQ(s.e.blockOf(s.e.dispatches[2]).field[2], 1u);
}

TEST(DispatchSequences, InterpolateWithClearanceWalksAfterTheBlend) {
    Engine s;
    LookPlan plan = chainOf({LookKind::Interpolate});
    plan.nodes[0].flags[0] = 40;
    InterpolateClearance clearance;
    // The values 1 to 6 are all different, so each can be found again in the block.
    clearance.clearanceMargin = 1.0f;
    clearance.clearanceEase = 2.0f;
    clearance.clearanceMaxStep = 3.0f;
    clearance.clearanceReach = 4.0f;
    clearance.clearanceBand = 5.0f;
    clearance.sideLimit = 6.0f;
    clearance.bandCells = shared(std::vector<uint32_t>(20, 7u));
    // The third strand has no guides at all, so the sequence also has to be built with an empty
    // binding present.
    const test::HandBinding hand({{{0}, {65535}, 0.0f}, {{0}, {65535}, 0.0f}, {{}, {}, 0.0f}},
                                 {1.0f}, {1.0f});
    hand.interpolate->clearance = shared(clearance);
    plan.inputs[0].interpolate = hand.interpolate;
    s.e.run(plan, false, {});
    ASSERT_EQ(s.e.dispatches.size(), 2u);
    const auto& blend = s.e.dispatches[0];
    EXPECT_EQ(blend.kernel, kernel::Interpolate);
    EXPECT_EQ(blend.groupsX, 2u);
    EXPECT_EQ(blend.bindings.aux2, nb(0, 2));
    const LookBlock& b = s.e.blockOf(blend);
    EXPECT_EQ(b.flag[3], 1u);
    // Five of the six values go into float words, out of order. The band is passed as float bits
    // in flag 2.
    EXPECT_EQ((std::array<float, 5>{b.value[1], b.value2[0], b.value2[1], b.value[2], b.value[3]}),
              (std::array<float, 5>{1, 2, 3, 4, 6}));
    EXPECT_EQ(b.flag[2], std::bit_cast<uint32_t>(5.0f));
    const auto& walk = s.e.dispatches[1];
    EXPECT_EQ(walk.kernel, kernel::Clearance);
    // The walk has no input binding and works on the positions the blend has just written.
    EXPECT_EQ(walk.bindings.in, -1);
    EXPECT_EQ(walk.bindings.out, slot::positions);
    EXPECT_EQ(walk.bindings.out3, nb(0, 4));
    EXPECT_EQ(s.e.blockOf(walk).flag2[1], 0u);
    // The clearance walk is timed apart from the blend, under -5.
    EXPECT_EQ(s.categories(), (std::vector<int32_t>{0, -5, -2}));
    // The node's upload record notes that the walk was run.
    EXPECT_TRUE(s.e.nodeUploads[0].interpolate.walk.done);
}

TEST(DispatchSequences, NoiseRunsBetweenOneAndEightOctaves) {
    // 0x80000000 is what a NaN dragged over "octaves" floors to.
    const std::vector<std::pair<uint32_t, uint32_t>> cases = {{0, 1}, {1, 1}, {5, 5},
                                                              {8, 8}, {9, 8}, {0x80000000u, 8}};
    for (const auto& [octaves, expected] : cases) {
        Engine s;
        LookPlan plan = chainOf({LookKind::Noise});
        plan.nodes[0].flags[0] = octaves;
        s.e.run(plan, false, {});
        const auto noise = s.e.dispatchesOf(kernel::NoisePoints);
        ASSERT_EQ(noise.size(), 1u);
        // The clamp is done on the unsigned value, so 0x80000000 counts as very large and gives 8.
        // Read as a signed number it would be negative and give 1.
        EXPECT_EQ(s.e.blockOf(noise[0]).flag[0], expected) << octaves;
    }
}

TEST(DispatchSequences, SmallRowsByKind) {
    Engine s;
    LookNode restore = nodeOf(LookKind::RestoreLength, 0, 2);
    // The restored lengths come from the result of step 0, the plain Length. That result lies in
    // scratch0, which is why the check below expects this slot as aux0.
    restore.input2 = 0;
    LookNode noise = nodeOf(LookKind::Noise, 1, 3);
    // With flags 1 and 2 both set the noise uses the per-strand kernel Noise, not the NoisePoints
    // seen in the octave test.
    noise.flags = {1, 1, 1, 0};
    LookNode smooth = nodeOf(LookKind::Smooth, 2, 4);
    smooth.strandLimit = 2;
    LookNode flow = nodeOf(LookKind::Flow, 3, 5);
    LookNode cut = nodeOf(LookKind::MeshCut, 4, 6);
    LookPlan plan = planOf({nodeOf(LookKind::Length, -1, 1), restore, noise, smooth, flow, cut});
    FlowInputs f;
    f.hasFlow = true;
    f.roots = shared(std::vector<uint32_t>(36, 0));
    f.influences = shared(std::vector<float>{0.0f});
    // Three different counts, so the check on the Flow block shows that none were swapped. They
    // arrive as flags 1 and 2 and as the first word of flag2.
    f.vertexCount = 4;
    f.arrowCount = 5;
    f.sinkCount = 6;
    plan.inputs[4].flow = shared(f);
    plan.inputs[5].meshCut = shared(MeshCutInputs{});
    s.e.run(plan, false, {});
    const auto r = s.e.dispatchesOf(kernel::RestoreLength).at(0);
    EXPECT_EQ(r.bindings.aux0, slot::scratch0);
    EXPECT_EQ(r.bindings.aux1, -1);
    EXPECT_EQ(s.e.dispatchesOf(kernel::Noise).size(), 1u) << "per strand when flags 1 and 2";
    // Three strands were uploaded, but the node's limit of 2 decides the number of groups.
    EXPECT_EQ(s.e.dispatchesOf(kernel::Smooth).at(0).groupsX, 2u);
    const LookBlock& fb = s.e.blockOf(s.e.dispatchesOf(kernel::Flow).at(0));
    EXPECT_EQ(fb.flag, (std::array<uint32_t, 4>{1, 4, 5, 0}));
    EXPECT_EQ(fb.flag2[0], 6u);
    EXPECT_EQ(fb.flag2[1], 0u);
    EXPECT_EQ(s.e.dispatchesOf(kernel::Flow).at(0).bindings.aux2, nb(4, 2));
    EXPECT_EQ(s.e.blockOf(s.e.dispatchesOf(kernel::MeshCut).at(0)).flag[1], 0u);
}

// Preparation refuses these nodes first with its own texts; the sequences refuse them too.
TEST(DispatchSequences, KindsWithoutTheirInputsRefuseToRecord) {
    struct Case {
        LookKind kind;
        // Written to flags[2] below, not to the node's separate flags2 array. Only the Curl needs
        // it, since without that flag it would not ask for clumps.
        uint32_t flag2;
        std::string message;
    };
    const Case cases[] = {
        {LookKind::Tie, 0, "GPU preview: Tie's inputs missing"},
        {LookKind::Curl, 1, "GPU preview: Curl's clumps missing"},
        {LookKind::Flow, 0, "GPU preview: Flow's field missing"},
        {LookKind::SelfCollide, 0, "GPU preview: the hair grid's layout missing"},
        {LookKind::Static, 0, "GPU preview: the hair grid's layout missing"},
    };
    for (const Case& c : cases) {
        Engine s;
        LookPlan plan = chainOf({c.kind});
        plan.nodes[0].flags[2] = c.flag2;
        // The sequence builder is called directly here and not through run. What run would have
        // prepared is set by hand: one upload record, one sibling place and the first strand-data
        // block.
        s.e.nodeUploads.resize(1);
        s.e.nodeSiblings.resize(1);
        s.e.firstBlocks = {1};
        detail::RunRecording run;
        detail::NodeStep step;
        step.node = &plan.nodes[0];
        step.inputs = &plan.inputs[0];
        step.result = slot::positions;
        EXPECT_EQ(test::thrownBy([&] { detail::addKindCommands(s.e, plan, run, step); }), c.message)
            << lookKindName(int(kindNumber(c.kind)));
        // A refusal must come before the first command is added, so that no part of the node can
        // be executed later.
        EXPECT_TRUE(run.commands.empty());
    }
}

} // namespace
} // namespace velloran::gpu
