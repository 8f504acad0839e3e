/*
 * Checks the read-only questions the planner asks of a graph: which strands a chain touches,
 * whether a node depends on given others, where the branches of a Blend part, and a few tests of a
 * node's type or parameters. The graphs are built by hand with TestGraph and are not evaluated, so
 * the answers rest on links and parameters alone.
 */
#include "gpu/plannerQueries.h"

#include "gpu/chainWalk.h"
#include "gpuFixtures.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using gputest::TestGraph;

TEST(PlannerQueriesTest, ChainStrandsHoldTheStartThenTwoPerStep) {
    TestGraph g;
    uint32_t last = g.add("scatter", "Scatter");
    for (const char* name : {"a", "b", "c"}) {
        const uint32_t noise = g.add(name, "Noise");
        g.link(last, noise);
        last = noise;
    }
    g.output(last);
    LookChain chain;
    std::string reason;
    ASSERT_TRUE(outputChain(g.doc, chain, reason)) << reason;
    // Three steps give 1 + 2 * 3 = 7 entries, and they are counted even though no strands have
    // been computed.
    EXPECT_EQ(chainStrands(g.doc, chain).size(), 7u);
}

TEST(PlannerQueriesTest, DependsOnAnyVisitsEachAncestorOnce) {
    // 40 stacked diamonds: a walk that revisits shared ancestors takes 2^40 steps.
    TestGraph g;
    const uint32_t root = g.add("root", "Scatter");
    const uint32_t unrelated = g.add("unrelated", "Scatter");
    uint32_t top = root;
    for (int i = 0; i < 40; ++i) {
        const uint32_t left = g.add("l" + std::to_string(i), "Noise");
        const uint32_t right = g.add("r" + std::to_string(i), "Length");
        g.link(top, left);
        g.link(top, right);
        const uint32_t join = g.add("j" + std::to_string(i), "Blend");
        g.link(left, join, 0);
        g.link(right, join, 1);
        top = join;
    }
    // A node counts as depending on itself, and dependence runs upstream only: the top depends on
    // the root, but the root does not depend on the top.
    EXPECT_TRUE(dependsOnAny(g.doc, top, {root}));
    EXPECT_TRUE(dependsOnAny(g.doc, top, {top}));
    EXPECT_FALSE(dependsOnAny(g.doc, top, {unrelated}));
    EXPECT_FALSE(dependsOnAny(g.doc, root, {top}));
}

TEST(PlannerQueriesTest, NodeQueries) {
    TestGraph g;
    const uint32_t resample = g.add("resample", "Resample");
    // The mode is compared with its case, so "Even" is not taken for "even".
    g.doc.graph.nodeOperator(resample).params().set("mode", std::string("Even"));
    EXPECT_FALSE(modeIsEven(g.doc, resample));
    g.doc.graph.nodeOperator(resample).params().set("mode", std::string("even"));
    EXPECT_TRUE(modeIsEven(g.doc, resample));
    const uint32_t wet = g.add("wet", "Wet");
    g.doc.graph.nodeOperator(wet).params().set("wetness", 0.0);
    EXPECT_TRUE(isDryWet(g.doc, wet));
    g.doc.graph.nodeOperator(wet).params().set("wetness", 0.2);
    EXPECT_FALSE(isDryWet(g.doc, wet));
    EXPECT_TRUE(isPassThroughType("Cards"));
    EXPECT_FALSE(isPassThroughType("Noise"));
    // Names that no node in the graph has are dropped instead of failing the lookup.
    EXPECT_EQ(nodeIdsOf(g.doc, {{"wet", {}}, {"gone", {}}}), std::set<uint32_t>{wet});
    // Neither an id of 0 nor a node without a cached result is an error; both give null, which
    // callers have to check for.
    EXPECT_EQ(cachedStrands(g.doc, 0), nullptr);
    EXPECT_EQ(cachedStrands(g.doc, wet), nullptr);
}

TEST(PlannerQueriesTest, BlendBranchesFedByOneNodeAreEmpty) {
    TestGraph g;
    const uint32_t scatter = g.add("scatter", "Scatter");
    const uint32_t noise = g.add("noise", "Noise");
    g.link(scatter, noise);
    const uint32_t blend = g.add("blend", "Blend");
    g.link(noise, blend, 0);
    g.link(noise, blend, 1);
    // The stale 99 in each list shows that blendBranches clears its outputs. The common node
    // itself belongs to neither branch, so both end up empty when it feeds the two inputs
    // directly.
    std::vector<uint32_t> a{99};
    std::vector<uint32_t> b{99};
    uint32_t common = 0;
    ASSERT_TRUE(blendBranches(g.doc, blend, a, b, common));
    EXPECT_EQ(common, noise);
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());
}

} // namespace
} // namespace velloran::gpu
