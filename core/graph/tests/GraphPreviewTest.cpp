/*
 * Checks how a graph hands out a preview subset of its strands while it caches the full set, and
 * how it reports which strands changed since an earlier result. The tests select strands through
 * the Value node, evaluate the Displace node and compare the result with the cache or the change
 * lists. Changes are asked for by the info of an earlier result, in the indices of either the full
 * set or the subset.
 */
#include "graph/Graph.h"

#include "GraphTestOperators.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

// Eight strands, 1, 3 and 5 preview-only, displaced one at a time by a Value.
class GraphPreview : public ::testing::Test {
protected:
    void SetUp() override {
        graphtest::registerTestTypes();
        source = graph.addNode("Source");
        graph.nodeOperator(source).params().set("count", 8LL);
        graph.nodeOperator(source).params().set("previewOnly", std::string("1 3 5"));
        value = graph.addNode("Value");
        graph.nodeOperator(value).params().set("integer", true);
        graph.nodeOperator(value).params().set("value", 3.0);
        displace = graph.addNode("Displace");
        graph.connect(source, displace, 0);
        graph.connect(value, displace, 1);
    }

    // Displaces the given strand and evaluates, so two calls in a row leave a change from one
    // strand to another.
    std::shared_ptr<const StrandSet> select(double strand) {
        graph.nodeOperator(value).params().set("value", strand);
        return graph.evaluateStrands(displace, context);
    }

    Graph graph;
    EvalContext context;
    uint32_t source = 0, value = 0, displace = 0;
};

TEST_F(GraphPreview, EvaluationsReturnThePreviewSubset) {
    const auto shown = graph.evaluateStrands(displace, context);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->strandCount(), 5u);
    EXPECT_EQ(shown->strandChannel("_preview"), nullptr);
    const auto full = sharedInput<StrandSet>(graph.cachedOutput(displace));
    EXPECT_EQ(full->strandCount(), 8u);
    EXPECT_TRUE(samePortValue(graph.cachedOutputAsReturned(displace, 0), shown));
    // The subset is made once for the same result.
    EXPECT_EQ(graph.evaluateStrands(displace, context), shown);

    // With this set, the cached full set itself is returned, the same object and not a copy.
    context.keepFullSet = true;
    EXPECT_EQ(graph.evaluateStrands(displace, context), full);
}

TEST_F(GraphPreview, ChangesMapIntoThePreviewIndexSpace) {
    select(3.0);
    const uint64_t before = graph.lastResultInfo(displace);
    select(7.0);
    // Moving the selection from 3 to 7 touches two strands: 3 goes back and 7 is displaced.
    EXPECT_EQ(graph.runKinds.at(displace), "incremental 2");
    const uint64_t now = graph.lastResultInfo(displace);
    EXPECT_EQ(graph.lastStrandChanges(displace, before, true)->strands,
              (std::vector<uint32_t>{3, 7}));
    // Strand 3 is left out of the preview and strand 7 is its fifth strand.
    EXPECT_EQ(graph.lastStrandChanges(displace, before, false)->strands, std::vector<uint32_t>{4});
    EXPECT_EQ(graph.lastStrandChanges(displace, now, false), noStrandChanges());
    EXPECT_EQ(graph.lastStrandChanges(displace, now, true), noStrandChanges());
    // A null answer means the changes are unknown, unlike the empty list above, which means
    // nothing changed. Infos that match no remembered result give null.
    EXPECT_EQ(graph.lastStrandChanges(displace, 0, true), nullptr);
    EXPECT_EQ(graph.lastStrandChanges(displace, before - 1, true), nullptr);
}

TEST_F(GraphPreview, ASubsetThatChangedItsLayoutHasUnknownChanges) {
    select(3.0);
    const uint64_t before = graph.lastResultInfo(displace);
    // Strand 3 joins the preview, so strand 7 moves from index 4 to 5 there. The full set keeps
    // its eight strands and its changes stay known.
    graph.nodeOperator(source).params().set("previewOnly", std::string("1 5"));
    select(3.0);
    EXPECT_NE(graph.lastStrandChanges(displace, before, true), nullptr);
    EXPECT_EQ(graph.lastStrandChanges(displace, before, false), nullptr);
}

TEST_F(GraphPreview, WithoutCachingNothingIsRemembered) {
    graph.setCaching(false);
    const auto shown = graph.evaluateStrands(displace, context);
    EXPECT_EQ(shown->strandCount(), 5u);
    // The subset is still made for the caller, but the node keeps no copy of it.
    EXPECT_TRUE(graph.nodeConst(displace).previewOutputs.empty());
}

} // namespace
} // namespace velloran
