/*
 * Plans GPU runs for parts of a node graph beside the main chain: the branch into a merge's second
 * input, and a branch that makes a clump's centers. MergeRunGraph builds the graph with strands
 * cached on four nodes, and its plan() first asks for the merge branch and then for the run on it.
 * The LookInputs cache persists between calls, which lets the tests tell reused mapped values from
 * newly read ones by their stamp. The last test covers an environment switch held for the life of
 * the process.
 */
#include "gpu/SubRuns.h"

#include "gpu/LookBranch.h"
#include "gpu/LookCentersRun.h"
#include "gpu/chainChecks.h"
#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;
using gputest::upright;

// a -> merge (input a); b -> noiseB -> merge (input b); merge -> output; and an unlinked
// clump to name centers runs by.
struct MergeRunGraph {
    // The graph has to be declared before the node ids, because their initialisers add nodes to it
    // in declaration order.
    TestGraph g;
    uint32_t a = g.add("a", "Scatter");
    uint32_t b = g.add("b", "Scatter");
    uint32_t noiseB = g.add("noiseB", "Noise");
    uint32_t merge = g.add("merge", "Merge");
    uint32_t clump = g.add("clump", "Clump");
    LookInputs cache;

    // The merge's cached result must match its inputs in order: a's two strands of 3 points, then
    // b's one strand of 4.
    MergeRunGraph() {
        g.link(a, merge, 0);
        g.link(b, noiseB);
        g.link(noiseB, merge, 1);
        g.output(merge);
        g.cache(a, upright({3, 3}));
        g.cache(b, upright({4}));
        g.cache(noiseB, upright({4}));
        g.cache(merge, upright({3, 3, 4}));
        // The cache points into this object's own document, so a copied fixture would still refer
        // to the original's graph.
        cache.graph = &g.doc;
    }

    bool plan(std::shared_ptr<const LookCentersRun>& run, std::string& reason) {
        std::shared_ptr<LookBranch> branch;
        EXPECT_TRUE(
            planMergeBranch(g.doc, merge, {{"noiseB", {{"amplitude", 0.3}}}}, branch, reason))
            << reason;
        // The expectation above does not stop the function, so a null branch has to be caught
        // before it is dereferenced below.
        if (!branch) {
            reason = "no branch";
            return false;
        }
        return planMergeRun(cache, g.doc, merge, *branch, {}, run, reason);
    }
};

TEST(SubRunsTest, AMergesInputBIsPlannedAsASubRunReusingItsMappedValues) {
    MergeRunGraph m;
    std::shared_ptr<const LookCentersRun> run;
    std::string reason;
    ASSERT_TRUE(m.plan(run, reason)) << reason;
    ASSERT_TRUE(run);
    ASSERT_EQ(run->chain.steps.size(), 1u);
    EXPECT_EQ(run->chain.steps[0].node, m.noiseB);
    EXPECT_EQ(run->strands, cachedStrands(m.g.doc, m.b));
    ASSERT_EQ(run->plan.inputs.size(), 1u);
    // The stamp identifies one reading of the mapped values; the plan carrying the same stamp
    // shows that it uses the cached reading.
    const uint64_t stamp = m.cache.branchRuns.at(m.merge)->fields.stamp;
    EXPECT_NE(stamp, 0u);
    EXPECT_EQ(run->plan.mapped.stamp, stamp);

    std::shared_ptr<const LookCentersRun> again;
    ASSERT_TRUE(m.plan(again, reason)) << reason;
    EXPECT_EQ(m.cache.branchRuns.at(m.merge)->fields.stamp, stamp) << "read once";

    // The new strands have the same point counts as the old, so it is the replaced result, not a
    // changed shape, that forces a new reading.
    m.g.cache(m.b, upright({4}));
    ASSERT_TRUE(m.plan(again, reason)) << reason;
    EXPECT_NE(m.cache.branchRuns.at(m.merge)->fields.stamp, stamp) << "new strands upstream";
}

TEST(SubRunsTest, AMergeResultNotLaidOutAfterInputAIsRefused) {
    MergeRunGraph m;
    // Two strands cannot hold a's two followed by b's one, so b's strands have no place in the
    // result.
    m.g.cache(m.merge, upright({3, 3}));
    std::shared_ptr<const LookCentersRun> run;
    std::string reason;
    EXPECT_FALSE(m.plan(run, reason));
    EXPECT_EQ(reason, "merge's input b: its strands are not laid out after a's in merge's result");
    EXPECT_FALSE(run);
}

TEST(SubRunsTest, ACentersBranchStartsAtItsFirstStepTheRunChanges) {
    MergeRunGraph m;
    std::shared_ptr<const LookCentersRun> run;
    std::string reason;
    // With no node marked as changed by the run, the planner follows the branch back to b, a
    // Scatter, and refuses it.
    EXPECT_FALSE(planCentersRun(m.cache, m.g.doc, m.clump, m.noiseB, {}, run, reason));
    EXPECT_EQ(reason, "clump's centers are made by nodes the GPU does not run (b)");

    SubRunInputs moved;
    moved.runNodes = {m.b};
    EXPECT_FALSE(planCentersRun(m.cache, m.g.doc, m.clump, m.noiseB, moved, run, reason));
    EXPECT_EQ(reason, "clump's centers are made from strands the run moves before the GPU's part "
                      "of their branch (the CPU's)");

    // Now the first changed node is noiseB itself, so b's strands can serve as the start and
    // noiseB is the single step.
    moved.runNodes = {m.noiseB};
    ASSERT_TRUE(planCentersRun(m.cache, m.g.doc, m.clump, m.noiseB, moved, run, reason)) << reason;
    ASSERT_EQ(run->chain.steps.size(), 1u);
    EXPECT_EQ(run->chain.start, m.b);
    EXPECT_EQ(run->scalp, nullptr);
    EXPECT_EQ(m.cache.centersRuns.count(m.clump), 1u);
}

// Each value of the variable has its own ctest entry: it is read once per process.
TEST(CentersBranchFromEnvironment, ReadsTheSwitchOnce) {
    const char* expected = std::getenv("EXPECTED_CENTERS_BRANCH");
    // The test needs this variable from its environment; stopping here also keeps a null pointer
    // out of the std::string below.
    ASSERT_NE(expected, nullptr);
    const bool enabled = centersBranchEnabled();
    EXPECT_EQ(enabled, std::string(expected) == "1");
    // The variable is flipped to the opposite value, so a second reading would give a different
    // answer and fail the next check.
    setenv("VELLORAN_GPU_CENTERS_BRANCH", enabled ? "0" : "1", 1);
    EXPECT_EQ(centersBranchEnabled(), enabled) << "a later change has no effect";
}

} // namespace
} // namespace velloran::gpu
