/*
 * Tests the checks that decide whether a part of the graph can run on the GPU or has to stay with
 * the CPU. Each check reports a refusal by its return value and a reason text, and the tests
 * compare that text in full, so rewording a reason means changing it here too. The graphs are
 * built by hand, with strand sets placed in the nodes' caches where a check reads them. Several
 * outcomes depend on which object or array is shared rather than on equal values.
 */
#include "gpu/chainChecks.h"

#include "gpu/chainWalk.h"
#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"
#include "graph/GraphNode.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;

TEST(ChainChecksTest, DragValueRefusals) {
    TestGraph g;
    g.add("noise", "Noise");
    g.add("transform", "Transform");
    struct Case {
        DragValues values;
        std::string reason;
    };
    // One case for each kind of refusal: a node that does not exist, a number for a ramp, a ramp
    // for a number, a number for a vector, and a param that only the CPU handles.
    const std::vector<Case> cases = {
        {{{"ghost", {{"x", 1.0}}}}, "no node 'ghost'"},
        {{{"noise", {{"profile", 1.0}}}}, "noise.profile takes a ramp"},
        {{{"noise", {{"amplitude", linearRamp(0, 1)}}}}, "noise.amplitude takes a number"},
        {{{"transform", {{"pivot", 1.0}}}}, "transform.pivot takes a vector"},
        {{{"noise", {{"space", 1.0}}}}, "noise.space is the CPU's"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a reason left over from the case before cannot pass for
        // this one.
        std::string reason;
        EXPECT_FALSE(checkDragValues(g.doc, c.values, reason));
        EXPECT_EQ(reason, c.reason);
    }
    std::string reason;
    EXPECT_TRUE(checkDragValues(
        g.doc, {{"noise", {{"amplitude", 0.5}, {"profile", linearRamp(1, 0)}}}}, reason));
    // Dragging nothing at all is accepted, not refused as an empty request.
    EXPECT_TRUE(checkDragValues(g.doc, {}, reason));
}

TEST(ChainChecksTest, ASculptStrengthFromAControlIsPlugged) {
    TestGraph g;
    const uint32_t sculpt = g.add("sculpt", "Sculpt");
    const uint32_t control = g.add("control", "Control");
    g.doc.graph.setParamInputs(sculpt, {"strength"});
    // Wired directly: connect refuses a Control's field on the Value port.
    GraphNode& node = g.doc.graph.node(sculpt);
    // The input for strength is the node's last source, since it is the only param input set, so
    // back() reaches it.
    node.sources.back() = control;
    node.sourceOutputs.back() = 0;
    std::shared_ptr<const GuideSet> guides;
    std::string reason;
    EXPECT_FALSE(sculptOverride(g.doc, sculpt, nullptr, 0.5, guides, reason));
    EXPECT_EQ(reason, "sculpt.strength is plugged (the CPU's)");
    // The same call on a node of another type must be refused for its type, before any question of
    // its strength.
    EXPECT_FALSE(sculptOverride(g.doc, control, nullptr, 0.5, guides, reason));
    EXPECT_EQ(reason, "control is no Sculpt node");
}

// scatter -> color (look-only) -> noise -> output, each with a cached result.
struct LookOnlyChain {
    TestGraph g;
    LookChain chain;
    std::shared_ptr<StrandSet> base = gputest::upright({4, 3, 5});

    // The copied sets share their arrays with base until one is mutated. With copiedPoints the
    // color node's set gets a points array of its own, though no value in it is changed. Noise and
    // output cache one and the same set.
    explicit LookOnlyChain(bool copiedPoints) {
        const uint32_t scatter = g.add("scatter", "Scatter");
        const uint32_t color = g.add("color", "HairColor");
        const uint32_t noise = g.add("noise", "Noise");
        g.link(scatter, color);
        g.link(color, noise);
        const uint32_t output = g.output(noise);
        auto colored = std::make_shared<StrandSet>(*base);
        if (copiedPoints)
            colored->points.mutate(colored->arrayMutex);
        auto moved = std::make_shared<StrandSet>(*base);
        g.cache(scatter, base);
        g.cache(color, colored);
        g.cache(noise, moved);
        g.cache(output, moved);
        std::string reason;
        EXPECT_TRUE(walkChain(g.doc, output, chain, reason)) << reason;
    }
};

TEST(ChainChecksTest, ALookOnlyPassOverMustShareThePoints) {
    {
        LookOnlyChain shared(false);
        std::shared_ptr<const StrandSet> start;
        std::shared_ptr<const StrandSet> output;
        std::string reason;
        EXPECT_TRUE(resolveStartStrands(shared.g.doc, shared.chain, start, output, reason))
            << reason;
        // The start is scatter's own set, compared by pointer: the color node between is passed
        // over because its points are the same array.
        EXPECT_EQ(start, shared.base);
        EXPECT_EQ(output, cachedStrands(shared.g.doc, shared.g.id("noise")));
    }
    {
        LookOnlyChain copied(true);
        std::shared_ptr<const StrandSet> start;
        std::shared_ptr<const StrandSet> output;
        std::string reason;
        // The points still have equal values here, so the refusal rests on the array no longer
        // being shared, not on a comparison of positions.
        EXPECT_FALSE(resolveStartStrands(copied.g.doc, copied.chain, start, output, reason));
        EXPECT_EQ(reason, "node 'color' changes the strands");
        EXPECT_EQ(start, nullptr);
    }
}

TEST(ChainChecksTest, MappedValuesOfAnotherChainAreRefused) {
    LookOnlyChain chain(false);
    MappedValues mapped;
    std::string reason;
    EXPECT_FALSE(checkMappedReads(chain.g.doc, chain.chain, mapped, reason));
    EXPECT_EQ(reason, "the mapped params were read for another chain");
    // One entry per step of the chain is what makes the values fit it. The entries are empty,
    // which is accepted: no step here needs a mapped value.
    mapped.fields.resize(chain.chain.steps.size());
    EXPECT_TRUE(checkMappedReads(chain.g.doc, chain.chain, mapped, reason));
}

// a and b, two Scatter nodes, merged.
struct MergeGraph {
    // Members are initialised in the order they are declared, and the three below call g.add, so g
    // has to stay first.
    TestGraph g;
    uint32_t a = g.add("a", "Scatter");
    uint32_t b = g.add("b", "Scatter");
    uint32_t merge = g.add("merge", "Merge");

    MergeGraph() {
        g.link(a, merge, 0);
        g.link(b, merge, 1);
    }
};

TEST(ChainChecksTest, AMergeStartMustBeItsFirstStrands) {
    MergeGraph m;
    TestGraph& g = m.g;
    const uint32_t a = m.a;
    const uint32_t merge = m.merge;
    const auto first = gputest::upright({4, 3});
    g.cache(a, first);
    g.cache(merge, gputest::upright({4, 3, 5}, 0.25f));
    // Same strand layout as input a but with points 2.0 apart, so the strands that were swapped in
    // can be told from the cached ones by their z.
    const auto moved = std::make_shared<StrandSet>(*gputest::upright({4, 3}, 2.0f));
    std::string reason;
    const auto merged = mergeStartStrands(g.doc, merge, moved, reason);
    ASSERT_NE(merged, nullptr) << reason;
    // Input a has 4 + 3 points, so point 3 is the tip of the first moved strand at 3 * 2.0. Point
    // 7 is the root of the merge's third strand and point 8 the next one up, at the cached spacing
    // of 0.25.
    EXPECT_EQ(merged->points.get()[3].z, 6.0f) << "the moved strands' points come first";
    EXPECT_EQ(merged->points.get()[7].z, 0.0f) << "the rest keep the merge's";
    EXPECT_EQ(merged->points.get()[8].z, 0.25f);
    EXPECT_EQ(mergeStartStrands(g.doc, merge, moved, reason), merged) << "memoised";
    // Also two strands and seven points, but 3 then 4 instead of 4 then 3. Matching totals are not
    // enough; each strand's point count has to match.
    const auto other = gputest::upright({3, 4});
    EXPECT_EQ(mergeStartStrands(g.doc, merge, other, reason), nullptr);
    EXPECT_EQ(reason,
              "the strands the GPU starts from up a Merge's input a are not laid out as its first");
}

TEST(ChainChecksTest, AMergeWhoseInputBIsNotDraggedHasNoBranch) {
    MergeGraph m;
    std::shared_ptr<LookBranch> branch;
    std::string reason;
    // Only input a is dragged. True with a null branch means there is nothing to plan, which
    // callers must tell apart from a refusal.
    EXPECT_TRUE(planMergeBranch(m.g.doc, m.merge, {{"a", {{"density", 1.0}}}}, branch, reason));
    EXPECT_EQ(branch, nullptr);
}

} // namespace
} // namespace velloran::gpu
