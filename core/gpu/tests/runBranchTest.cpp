/*
 * Checks what a run does with a branch of strands that a node brings along. For a Clump's centres
 * the branch runs on a sibling engine, whose result the main engine then borrows; for a Merge the
 * branch must match the strands that input a leaves over, or the run throws. Both tests drive a
 * RecordingEngine and read what it noted down, such as borrows, dispatches and buffers.
 */
#include "RecordingEngine.h"
#include "planFixtures.h"

#include "gpu/ClumpInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookCentersRun.h"
#include "gpu/LookSlots.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using test::chainOf;
using test::RecordingEngine;
using test::shared;

int nb(int node, int k) { return slot::nodeBuffer(node, k); }

// A Clump of two centres chosen from the strands of a branch of its own.
LookPlan centresPlan(std::shared_ptr<const StrandSet> branchStrands) {
    LookPlan plan = chainOf({LookKind::Clump});
    ClumpInputs clump;
    clump.centerCount = 2;
    // One entry for each of the three strands the test uploads to the main engine; chosenCenters
    // below counts in the branch's two strands instead.
    clump.centerOfStrand = shared(std::vector<uint32_t>{0, 1, 1});
    clump.centerNormals = shared(std::vector<Vec3f>(2));
    clump.variation = shared(std::vector<float>(8));
    clump.chosenCenters = shared(std::vector<uint32_t>{0, 1});
    LookCentersRun run;
    run.strands = std::move(branchStrands);
    run.plan = chainOf({LookKind::Length});
    clump.centersRun = shared(run);
    plan.inputs[0].clump = shared(clump);
    return plan;
}

TEST(RunBranch, ACentresBranchRunsOnASiblingAndLendsItsPointsAndOffsets) {
    RecordingEngine engine;
    engine.uploadStrands(test::uniformStrands(3, 3), nullptr, nullptr);
    // The mode and the group limit are set before the run, because the sibling has to end up with
    // the same settings once the run has used it.
    engine.setPointsMode(false);
    engine.setMaxGroups(100);
    const auto branchStrands = test::strandsOf({4, 5});
    const LookPlan plan = centresPlan(branchStrands);
    engine.clearRecords();
    engine.run(plan, false, {});
    auto* sibling = dynamic_cast<RecordingEngine*>(engine.nodeSiblings.at(0).get());
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(sibling->strands, branchStrands);
    EXPECT_FALSE(sibling->pointsMode);
    EXPECT_EQ(sibling->maxGroups, 100u);
    EXPECT_EQ(sibling->dispatchesOf(kernel::Length).size(), 1u);
    ASSERT_EQ(engine.borrows.size(), 2u);
    EXPECT_EQ(engine.borrows[0].slot, nb(0, 6));
    EXPECT_EQ(engine.borrows[0].siblingSlot, sibling->resultSlot);
    EXPECT_EQ(engine.borrows[1].slot, nb(0, 7));
    EXPECT_EQ(engine.borrows[1].siblingSlot, slot::offsets);
    const auto centres = engine.dispatchesOf(kernel::Centers);
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_EQ(centres[0].bindings.in, nb(0, 6));
    EXPECT_EQ(centres[0].bindings.offsets, nb(0, 7));

    engine.run(plan, false, {});
    EXPECT_EQ(engine.nodeSiblings.at(0).get(), sibling) << "the sibling is kept";
    LookPlan fromStrands = plan;
    ClumpInputs clump = *plan.inputs[0].clump;
    clump.centersRun = nullptr;
    fromStrands.inputs[0].clump = shared(clump);
    engine.run(fromStrands, false, {});
    EXPECT_EQ(engine.nodeSiblings.at(0), nullptr) << "a node without a branch drops it";
    EXPECT_FALSE(engine.hasBuffer(nb(0, 6)));
    EXPECT_FALSE(engine.hasBuffer(nb(0, 7)));
    // The records were not cleared between the runs, so the last Centers dispatch is the one for
    // this plan, reading the engine's own points again.
    EXPECT_EQ(engine.dispatchesOf(kernel::Centers).back().bindings.in, slot::points);
}

TEST(RunBranch, AMergeBranchMustCoverTheStrandsAfterInputA) {
    struct Case {
        uint32_t inputA;
        std::vector<uint64_t> branch;
        bool fits;
    };
    // The upload has four strands of 3 points, and inputA is how many of them come before input
    // b's. With 1, the branch needs exactly {3, 3, 3}; with 4 nothing is left and an empty branch
    // fits; 5 is past the end. 0xFFFFFFFF counts as none, so the branch covers all four.
    const Case cases[] = {
        {1, {3, 3, 3}, true}, {1, {3, 3}, false}, {1, {3, 3, 4}, false},
        {4, {}, true},        {5, {}, false},     {0xFFFFFFFFu, {3, 3, 3, 3}, true},
    };
    for (const Case& c : cases) {
        RecordingEngine engine;
        engine.uploadStrands(test::uniformStrands(4, 3), nullptr, nullptr);
        LookPlan plan = chainOf({LookKind::Merge});
        plan.nodes[0].flags[0] = c.inputA;
        LookCentersRun branch;
        branch.strands = test::strandsOf(c.branch);
        plan.inputs[0].branchRun = shared(branch);
        const std::string thrown = test::thrownBy([&] { engine.run(plan, false, {}); });
        EXPECT_EQ(thrown, c.fits ? "nothing thrown"
                                 : "GPU preview: a Merge's input b's run is for other strands")
            << c.inputA << " " << c.branch.size();
    }
}

} // namespace
} // namespace velloran::gpu
