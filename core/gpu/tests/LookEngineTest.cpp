/*
 * Checks engine logic with recorded dispatches and supplied ticks in place of a GPU's: the names
 * of backends and kernels, the choice of kernels for a plan, the clamping of group counts,
 * repeated dispatches and the conversion of timestamps. The tests set a RecordingEngine's fields
 * directly, call a method and read what it recorded or returned. Kernel sets are 64-bit masks with
 * one bit a kernel, so a plan's set can be compared with a union of kernelBit values. planOf
 * builds the plans, and the tests then attach the branches and inputs that change the choice.
 */
#include "RecordingEngine.h"
#include "planFixtures.h"

#include "gpu/ClumpInputs.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookCentersRun.h"
#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"
#include "gpu/neededKernels.h"
#include "operators/interpolate/InterpolateGpuHooks.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using test::kernelBit;
using test::RecordingEngine;

LookNode nodeOf(LookKind kind) {
    LookNode node;
    node.kind = kindNumber(kind);
    return node;
}

// Gives the plan one inputs entry per node at the same index, since the tests attach a node's
// branch run, clearance or centers through inputs[i].
LookPlan planOf(std::initializer_list<LookKind> kinds) {
    LookPlan plan;
    for (const LookKind kind : kinds)
        plan.nodes.push_back(nodeOf(kind));
    plan.inputs.resize(plan.nodes.size());
    return plan;
}

// Kernel indexes run from 0 to 63, one for each bit of a mask; 64 and -1 lie just outside and give
// "?". A backend number outside the enum reads as OpenGL instead.
TEST(LookEngine, NamesOfBackendsAndKernels) {
    EXPECT_STREQ(lookBackendName(LookBackend::DirectX11), "DirectX11");
    EXPECT_STREQ(lookBackendName(LookBackend::OpenGL), "OpenGL");
    EXPECT_STREQ(lookBackendName(static_cast<LookBackend>(7)), "OpenGL");
    EXPECT_STREQ(kernelName(0), "Interpolate");
    EXPECT_STREQ(kernelName(63), "MeshCut");
    EXPECT_STREQ(kernelName(64), "?");
    EXPECT_STREQ(kernelName(-1), "?");
    EXPECT_STREQ(kernelTableName(24), "CollideCS");
    EXPECT_STREQ(kernelTableName(64), "?");
    EXPECT_EQ(kernelList(kernelBit(0) | kernelBit(24)), "Interpolate, Collide");
    EXPECT_EQ(kernelList(0), "");
}

// The range is 1 through 65535: a limit of 0 becomes 1, and 70000 becomes 65535.
TEST(LookEngine, MaxGroupsAreClamped) {
    RecordingEngine engine;
    EXPECT_EQ(engine.maxGroups, 65535u);
    const std::pair<uint64_t, uint64_t> cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {65535, 65535}, {70000, 65535}};
    for (const auto& [given, expected] : cases) {
        engine.setMaxGroups(given);
        EXPECT_EQ(engine.maxGroups, expected) << given;
    }
}

// Three repeats from block 4 use blocks 4, 5 and 4. The block goes back and forth between the
// first and the one after it, so a caller that repeats more than once needs both. A count of zero
// dispatches nothing.
TEST(LookEngine, RepeatedDispatchesAlternateBlocks) {
    RecordingEngine engine;
    engine.dispatchRepeated(kernel::Smooth, 4, LookBindings{}, 1, 1, 3);
    ASSERT_EQ(engine.dispatches.size(), 3u);
    EXPECT_EQ(engine.dispatches[0].block, 4u);
    EXPECT_EQ(engine.dispatches[1].block, 5u);
    EXPECT_EQ(engine.dispatches[2].block, 4u);
    engine.dispatches.clear();
    engine.dispatchRepeated(kernel::Smooth, 4, LookBindings{}, 1, 1, 0);
    EXPECT_TRUE(engine.dispatches.empty());
}

TEST(LookEngine, NeededKernelsFollowKindsBranchesAndAffect) {
    // These are the kernels that even an empty plan needs. The checks below mask them out with &
    // ~always, so that each sees just what its nodes add.
    const uint64_t always = neededKernels(LookPlan{});
    EXPECT_EQ(kernelList(always), "Width, Lines, LinesPoints, PointsTexture, PointsTexturePoints, "
                                  "Gather, UvWidths, PointStrands, WidthPoints, Longest, Field");
    EXPECT_EQ(neededKernels(planOf({LookKind::Tie})) & ~always, kernelBit(kernel::TieFrame) |
                                                                    kernelBit(kernel::TieRoute) |
                                                                    kernelBit(kernel::TieLay));
    const uint64_t static_ = neededKernels(planOf({LookKind::Static})) & ~always;
    EXPECT_EQ(kernelList(static_),
              "GridClear, GridBounds, GridLay, GridMark, GridDilate, GridCompact, GridZero, "
              "GridSplat, GridUnknowns, GridSor, GridWalk, StaticReach, StaticMoments, "
              "StaticNode, StaticField, StaticPush");

    // The Affect kernel is brought in by the node's affectUsed flag, not by its kind.
    LookPlan affected = planOf({LookKind::Gravity});
    affected.nodes[0].affectUsed = true;
    EXPECT_EQ(neededKernels(affected) & ~always,
              kernelBit(kernel::Gravity) | kernelBit(kernel::Affect));

    // A merge adds no kernel of its own to the common ones. What it adds comes from the plan of
    // its branch run, so the search has to go down into inputs[0].branchRun.
    LookPlan merged = planOf({LookKind::Merge});
    auto branch = std::make_shared<LookCentersRun>();
    branch->plan = planOf({LookKind::Noise});
    merged.inputs[0].branchRun = branch;
    EXPECT_EQ(neededKernels(merged) & ~always,
              kernelBit(kernel::Noise) | kernelBit(kernel::NoisePoints));

    // The same node needs a second kernel once its inputs hold a clearance, so the choice depends
    // on the inputs as well as on the kind.
    LookPlan interpolated = planOf({LookKind::Interpolate});
    auto plain = std::make_shared<InterpolateInputs>();
    interpolated.inputs[0].interpolate = plain;
    EXPECT_EQ(neededKernels(interpolated) & ~always, kernelBit(kernel::Interpolate));
    auto clearing = std::make_shared<InterpolateInputs>();
    clearing->clearance = std::make_shared<const InterpolateClearance>();
    interpolated.inputs[0].interpolate = clearing;
    EXPECT_EQ(neededKernels(interpolated) & ~always,
              kernelBit(kernel::Interpolate) | kernelBit(kernel::Clearance));

    LookPlan clumped = planOf({LookKind::Clump});
    const uint64_t clump =
        kernelBit(kernel::Centers) | kernelBit(kernel::Clump) | kernelBit(kernel::Share);
    // No clump inputs have been attached yet, and the three clump kernels are needed all the same.
    EXPECT_EQ(neededKernels(clumped) & ~always, clump) << "no centers branch";
    auto centers = std::make_shared<LookCentersRun>();
    centers->plan = planOf({LookKind::Curl});
    // The plan of the centers adds its own kernels to those three, here Curl and CurlAxes.
    auto withBranch = std::make_shared<ClumpInputs>();
    withBranch->centersRun = centers;
    clumped.inputs[0].clump = withBranch;
    EXPECT_EQ(neededKernels(clumped) & ~always,
              clump | kernelBit(kernel::Curl) | kernelBit(kernel::CurlAxes));

    LookPlan unknown;
    unknown.nodes.push_back(nodeOf(LookKind::Noise));
    // 28 is one past merge, the last kind at 27. For a kind it does not know, neededKernels sets
    // all 64 bits, which asks for too much rather than leaving out a kernel that is needed.
    unknown.nodes[0].kind = 28;
    EXPECT_EQ(neededKernels(unknown), ~uint64_t{0});
}

TEST(LookEngine, KernelsReadyNamesThePendingKernels) {
    RecordingEngine engine;
    const LookPlan plan = planOf({LookKind::Interpolate, LookKind::Collide});
    std::string message = "untouched";
    // Success leaves the message as it was, so a caller must go by the returned bool and not by
    // whether the message is empty.
    EXPECT_TRUE(engine.kernelsReady(plan, &message));
    EXPECT_EQ(message, "untouched");
    // Bend is not ready either, but the plan does not need it, so the message must leave it out.
    engine.notReady =
        kernelBit(kernel::Interpolate) | kernelBit(kernel::Collide) | kernelBit(kernel::Bend);
    EXPECT_FALSE(engine.kernelsReady(plan, &message));
    EXPECT_EQ(message, "the GPU's kernels are compiling (Interpolate, Collide)");
    // The message pointer may be null when just the answer is wanted.
    EXPECT_FALSE(engine.kernelsReady(plan, nullptr));
}

TEST(LookEngine, TimingsConvertTicksPerCategory) {
    RecordingEngine engine;
    EXPECT_FALSE(engine.timings(false).valid);

    engine.timestampCount = 4;
    engine.timingsPending = true;
    // An entry is a category and the indexes of its first and last timestamp. {0, 0, 1} runs from
    // 1000 to 2001000, and its 2000000 ticks give 2.0; an entry of 500000 ticks gives 0.5. The
    // last entry spans the three others, and the total of 3.0 shows that its time is not added to
    // theirs.
    engine.timingEntries = {{0, 0, 1}, {-6, 1, 2}, {-1, 2, 3}, {-3, 0, 3}};
    engine.givenTicks = {1000, 2001000, 2501000, 3001000};
    // Ticks that have not arrived leave the timings pending, so a later call can try again.
    engine.ticksReady = false;
    EXPECT_FALSE(engine.timings(false).valid);
    EXPECT_TRUE(engine.timingsPending);

    engine.ticksReady = true;
    const LookTimings first = engine.timings(false);
    ASSERT_TRUE(first.valid);
    EXPECT_DOUBLE_EQ(first.interpolate, 2.0);
    EXPECT_DOUBLE_EQ(first.lines, 0.5);
    EXPECT_DOUBLE_EQ(first.total, 3.0);
    EXPECT_DOUBLE_EQ(first.finalPass, 0.0);
    engine.givenTicks = {0, 0, 0, 0};
    EXPECT_DOUBLE_EQ(engine.timings(true).interpolate, 2.0); // consumed once, then kept
}

TEST(LookEngine, TimingsAddSiblingsAndRefuseMissingTimestamps) {
    RecordingEngine engine;
    engine.timestampCount = 2;
    engine.timingsPending = true;
    engine.timingEntries = {{2, 0, 1}};
    engine.givenTicks = {0, 1000000};
    auto sibling = std::make_unique<RecordingEngine>();
    sibling->timestampCount = 2;
    sibling->timingsPending = true;
    sibling->timingEntries = {{0, 0, 1}};
    sibling->givenTicks = {0, 4000000};
    // A null sibling is passed over. The other one's 4.0 joins this engine's 1.0 for a total of
    // 5.0.
    engine.nodeSiblings.push_back(nullptr);
    engine.nodeSiblings.push_back(std::move(sibling));
    const LookTimings t = engine.timings(true);
    ASSERT_TRUE(t.valid);
    EXPECT_DOUBLE_EQ(t.clump, 1.0);
    EXPECT_DOUBLE_EQ(t.interpolate, 4.0);
    EXPECT_DOUBLE_EQ(t.total, 5.0);

    // 52 timed commands need 54 timestamps; a backend keeps 53.
    RecordingEngine many;
    many.timestampCount = 54;
    many.timingsPending = true;
    // One timestamp short, the timings are given up: unlike with ticks that are merely late,
    // timingsPending is cleared.
    many.givenTicks.assign(LookEngine::maxTimestamps, 5);
    EXPECT_FALSE(many.timings(true).valid);
    EXPECT_FALSE(many.timingsPending);

    RecordingEngine noFrequency;
    noFrequency.timestampCount = 1;
    noFrequency.timingsPending = true;
    noFrequency.givenTicks = {1};
    // A frequency of zero cannot turn ticks into time, so the result has to be invalid rather than
    // an infinite duration.
    noFrequency.givenFrequency = 0.0;
    EXPECT_FALSE(noFrequency.timings(true).valid);
}

} // namespace
} // namespace velloran::gpu
