/*
 * Lowers a groom's operator chain for a drag and checks the ClumpInputs record that comes out:
 * fixed centre curves, share rows, or strand indices when the centres lie on strands the run
 * itself moves. ClumpChain evaluates the groom once and lowers it as often as asked, going from
 * the walked chain through the cut and the planned nodes to the lowered inputs. Its cache outlives
 * the single call, so two lowerings can return the same record. The last test skips this path and
 * calls lowerClump on a chain of one step made by hand.
 */
#include "gpu/ClumpInputs.h"

#include "gpu/LookInputs.h"
#include "gpu/LookKind.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/chainWalk.h"
#include "gpu/lowerChain.h"
#include "gpu/planChainNodes.h"
#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::chainText;
using gputest::EvaluatedGroom;

// scatter -> interpolate -> clump -> noise -> output, the chain cut at the first dragged node.
struct ClumpChain {
    EvaluatedGroom groom;
    LookInputs cache;

    explicit ClumpChain(const nlohmann::json& clump)
        : groom(chainText({{"clump", "Clump", clump}, {"noise", "Noise"}}, true)) {}

    // clump stays null when lowering fails or the cut chain has no clump step, so the tests check
    // lowered before they follow it.
    struct Lowered {
        LookChain chain;
        LookPlan plan;
        bool lowered = false;
        std::string reason;
        std::shared_ptr<const ClumpInputs> clump;
    };

    // Lowers the chain from `first` on, with the steps before it as the run's own nodes.
    Lowered lower(const DragValues& values, const std::string& first) {
        // The checks in here are EXPECTs because the function returns a value, which gtest's
        // ASSERT macros do not allow. A step that fails is reported and the rest still runs.
        Lowered l;
        const GraphDocument& doc = groom.doc();
        LookChain walked;
        EXPECT_TRUE(outputChain(doc, walked, l.reason)) << l.reason;
        const int64_t at = walked.indexOf(groom.id(first));
        EXPECT_GE(at, 0);
        // A first node at position 0 leaves nothing to cut off, so the walked chain is used whole.
        l.chain = at > 0 ? cutChain(doc, walked, std::size_t(at)) : walked;
        EXPECT_TRUE(planChainNodes(doc, l.chain, values, l.plan.nodes, l.reason)) << l.reason;
        LoweringInputs inputs;
        inputs.groomScalp = groom.session.lastResult().scalp;
        // A bare pointer to the scalp that groomScalp holds, so groomScalp has to be set first.
        inputs.runScalp = inputs.groomScalp.get();
        l.lowered = lowerChain(cache, doc, l.chain, l.plan, inputs, l.reason);
        // Looked up in the cut chain, because the plan's inputs are indexed by that chain's steps
        // and not by those of the walked one.
        const int64_t clump = l.chain.indexOf(groom.id("clump"));
        if (l.lowered && clump >= 0)
            l.clump = l.plan.inputs[std::size_t(clump)].clump;
        return l;
    }
};

TEST(ClumpInputsTest, FixedCentersAreThePlansCurvesAndKeptBetweenDragValues) {
    ClumpChain c(nlohmann::json{{"count", 6}});
    const auto first = c.lower({{"clump", {{"strength", 0.5}}}}, "clump");
    ASSERT_TRUE(first.lowered) << first.reason;
    ASSERT_TRUE(first.clump);
    const ClumpInputs& in = *first.clump;
    ASSERT_GT(in.centerCount, 1u);
    ASSERT_TRUE(in.centerCurves && in.centerOfStrand && in.centerNormals && in.variation);
    // 32 curve points and 4 variation floats per centre: six centres would give 192 points and 24
    // floats.
    EXPECT_EQ(in.centerCurves->size(), 32 * in.centerCount);
    EXPECT_EQ(in.variation->size(), 4 * in.centerCount);
    EXPECT_FALSE(in.chosenCenters);
    EXPECT_FALSE(in.shareTable) << "copyAmount 0";
    for (std::size_t v = 0; v < in.variation->size(); ++v)
        if (v % 4 == 3)
            EXPECT_EQ((*in.variation)[v], 0.0f);
        else
            EXPECT_TRUE((*in.variation)[v] >= 0.0f && (*in.variation)[v] < 1.0f);

    // Comparing the shared pointers compares addresses, so the second lowering must hand back the
    // very same object, not one with equal contents.
    const auto same = c.lower({{"clump", {{"strength", 0.7}}}}, "clump");
    EXPECT_EQ(same.clump, first.clump) << "a strength drag keeps the same record";
}

TEST(ClumpInputsTest, ShareRowsHoldAtMostEightOtherCenters) {
    for (const int count : {3, 60}) {
        ClumpChain c(nlohmann::json{{"count", count}, {"copyAmount", 0.5}, {"copyNeighbors", 8}});
        const auto l = c.lower({{"clump", {{"strength", 0.5}}}}, "clump");
        ASSERT_TRUE(l.lowered) << l.reason;
        const ClumpInputs& in = *l.clump;
        ASSERT_TRUE(in.shareTable) << count;
        ASSERT_EQ(in.shareTable->size(), shareRowWords * in.centerCount);
        // A centre has centerCount - 1 others, capped at 8: five centres give rows of 4, nine or
        // more give rows of 8. Word 0 of a row holds that number and the neighbours follow it.
        const uint32_t k = uint32_t(std::min<uint64_t>(in.centerCount - 1, 8));
        for (std::size_t row = 0; row < in.centerCount; ++row) {
            const uint32_t* words = in.shareTable->data() + shareRowWords * row;
            EXPECT_EQ(words[0], k) << count << " clumps, row " << row;
            for (uint32_t j = 1; j <= words[0]; ++j) {
                EXPECT_NE(words[j], row) << "a center is not its own neighbour";
                EXPECT_LT(words[j], in.centerCount);
            }
        }
        // The small count stays under the cap with rows of 4, and the large one has to reach it,
        // so both sides of the minimum are covered.
        if (count == 3)
            EXPECT_EQ(in.centerCount, 5u) << "about three: five here";
        else
            EXPECT_EQ(k, 8u);
    }
}

TEST(ClumpInputsTest, CentersPickedAmongStrandsTheRunMovesAreTakenFromThem) {
    ClumpChain c(nlohmann::json{{"count", 6}});
    // Dragging interpolate puts its strands inside the run. Their shape is not settled when the
    // chain is lowered, so the record names the centres by strand index instead of holding curves.
    const auto l = c.lower({{"interpolate", {{"limitDistance", 0.0}}}}, "interpolate");
    ASSERT_TRUE(l.lowered) << l.reason;
    ASSERT_TRUE(l.clump);
    EXPECT_FALSE(l.clump->centerCurves);
    ASSERT_TRUE(l.clump->chosenCenters);
    EXPECT_EQ(l.clump->chosenCenters->size(), l.clump->centerCount);
    const auto strands = cachedStrands(c.groom.doc(), c.groom.id("interpolate"));
    for (const uint32_t strand : *l.clump->chosenCenters)
        EXPECT_LT(strand, strands->strandCount());
}

TEST(ClumpInputsTest, AWetLevelPastItsLevelsKeepsNoCenterChoice) {
    EvaluatedGroom groom(chainText({{"wet", "Wet", {{"wetness", 0.5}, {"levels", 3}}}}, true));
    const GraphDocument& doc = groom.doc();
    LookChain chain;
    // The step and the node both carry the level and have to agree, which is why both are changed
    // below. Levels count from 0: with 3 of them, level 3 is refused and level 2 is the last that
    // works.
    chain.steps = {LookStep{kindNumber(LookKind::Clump), groom.id("wet"), -1, -1, 3}};
    LookNode node;
    node.kind = kindNumber(LookKind::Clump);
    node.node = groom.id("wet");
    node.level = 3;
    LookInputs cache;
    LoweringInputs inputs;
    LookNodeInputs out;
    std::string reason;
    EXPECT_FALSE(lowerClump(cache, doc, chain, 0, node, inputs, out, reason));
    EXPECT_EQ(reason, "wet keeps no center choice for its result");
    chain.steps[0].level = 2;
    node.level = 2;
    EXPECT_TRUE(lowerClump(cache, doc, chain, 0, node, inputs, out, reason)) << reason;
    EXPECT_TRUE(out.clump);
}

} // namespace
} // namespace velloran::gpu
