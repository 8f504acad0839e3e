/*
 * Checks how many segments each Scatter grows its strands with, which the graph derives from the
 * Resample nodes after it, and the notes that explain this to the user. The tests wire small
 * graphs, read resolution() for the number and the Resample that set it, and compare
 * resolutionNote() word for word on both kinds of node. The bool they pass decides whether
 * viewport-only nodes count. A strand of n segments has n + 1 points.
 */
#include "graph/Graph.h"

#include "GraphTestOperators.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

class GraphResolutions : public ::testing::Test {
protected:
    void SetUp() override { graphtest::registerTestTypes(); }

    // Adds an unconnected Resample. Without a name it appears in the notes as '#' and its id, so
    // the order in which a test adds its nodes shows up in the expected texts.
    uint32_t resample(long long segments, const std::string& name = {}) {
        const uint32_t id = graph.addNode("Resample");
        graph.nodeOperator(id).params().set("segments", segments);
        if (!name.empty())
            graph.setNodeName(id, name);
        return id;
    }

    Graph graph;
};

TEST_F(GraphResolutions, WithoutAResampleNothingIsSet) {
    const uint32_t scatter = graph.addNode("Scatter");
    const uint32_t offset = graph.addNode("Offset");
    graph.connect(scatter, offset, 0);
    // Segments 0 and node 0 mean that no Resample sets a resolution. The Scatter then uses its own
    // 8 segments, as its note says.
    for (const auto& [id, r] : graph.strandResolutions(true)) {
        EXPECT_EQ(r.segments, 0) << id;
        EXPECT_EQ(r.resample, 0u) << id;
    }
    EXPECT_EQ(graph.resolutionNote(scatter, true),
              "Its strands grow with 8 segments (9 points): no Resample after this Scatter sets "
              "their resolution (add one to its branch)");
    EXPECT_EQ(graph.resolutionNote(offset, true), "");
}

// Two branches ask for 10 and 30 segments, and the Scatter takes 30 so that neither branch lacks
// detail. The demand also passes up through the Offset between.
TEST_F(GraphResolutions, TheMostSegmentsDownstreamWin) {
    const uint32_t scatter = graph.addNode("Scatter");
    graph.setNodeName(scatter, "fur");
    const uint32_t low = resample(10, "low");
    const uint32_t high = resample(30, "high");
    const uint32_t between = graph.addNode("Offset");
    graph.connect(scatter, low, 0);
    graph.connect(scatter, between, 0);
    graph.connect(between, high, 0);

    const Graph::Resolution r = graph.resolution(scatter, true);
    EXPECT_EQ(r.segments, 30);
    EXPECT_EQ(r.resample, high);
    EXPECT_EQ(graph.resolution(between, true).segments, 30);
    EXPECT_EQ(graph.resolutionNote(scatter, true),
              "Its strands grow with 30 segments (31 points), set by Resample 'high' (the most "
              "segments any Resample after it asks for)");
    EXPECT_EQ(graph.resolutionNote(low, true),
              "Sets no Scatter's resolution: Resample 'high' after it asks for more");
    EXPECT_EQ(graph.resolutionNote(high, true),
              "Sets the resolution of Scatter 'fur': 30 segments (31 points) (a Resample sets "
              "only its own branch's)");

    // The driver hands the Scatter its resolution.
    const auto strands = graph.evaluateStrands(high, EvalContext{});
    ASSERT_TRUE(strands);
    // The Scatter sets no resolution itself, so 30 segments, hence 31 points, can only reach its
    // strands through the evaluation.
    EXPECT_EQ(strands->strandPointCount(0), 31u);
}

// A Resample with no input acts as the default for a Scatter that has none after it. Of the two
// here the one asking for 16 wins over 12.
TEST_F(GraphResolutions, AResampleFedNothingSetsTheDefault) {
    const uint32_t scatter = graph.addNode("Scatter");
    const uint32_t fallback = resample(16);
    const uint32_t weaker = resample(12);
    const uint32_t lone = resample(5);
    const uint32_t upstreamless = graph.addNode("Offset");
    // This connection keeps the third Resample from counting as fed nothing, though no Scatter
    // lies before it, so it sets neither a branch nor the default.
    graph.connect(upstreamless, lone, 0);
    EXPECT_EQ(graph.resolution(scatter, true).segments, 16);
    EXPECT_EQ(graph.resolution(scatter, true).resample, fallback);
    EXPECT_EQ(graph.resolutionNote(scatter, true),
              "Its strands grow with 16 segments (17 points), set by Resample '#2' (fed nothing, "
              "it sets the default: no Resample after this Scatter does)");
    EXPECT_EQ(graph.resolutionNote(fallback, true),
              "Fed nothing: it sets the default resolution, 16 segments (17 points), of every "
              "Scatter with no Resample after it (Scatter '#1')");
    EXPECT_EQ(graph.resolutionNote(weaker, true),
              "Fed nothing: it sets the default resolution, which no Scatter takes (each has a "
              "Resample after it, or another Resample fed nothing asks for more)");
    EXPECT_EQ(graph.resolutionNote(lone, true),
              "No Scatter comes before it: it sets no Scatter's resolution (a Resample sets only "
              "its own branch's)");
}

// A Resample of 0 makes no demand, so the Scatter stays unset and the note says why. A demand of
// 1000 is cut to the upper limit of 256.
TEST_F(GraphResolutions, SegmentsAreClampedAndZeroKeepsEachStrands) {
    const uint32_t scatter = graph.addNode("Scatter");
    const uint32_t zero = resample(0);
    graph.connect(scatter, zero, 0);
    EXPECT_EQ(graph.resolution(scatter, true).segments, 0);
    EXPECT_EQ(graph.resolutionNote(zero, true),
              "Sets no Scatter's resolution (0 segments keeps each strand's)");

    const uint32_t huge = resample(1000);
    graph.connect(scatter, huge, 0);
    EXPECT_EQ(graph.resolution(scatter, true).segments, 256);
}

TEST_F(GraphResolutions, SkippedResamplesAskForNothing) {
    const uint32_t scatter = graph.addNode("Scatter");
    // Bypassed, yet with the higher number: if it still counted, the Scatter would get 24 and not
    // 20.
    const uint32_t bypassed = resample(24);
    const uint32_t viewportOnly = resample(20);
    graph.connect(scatter, bypassed, 0);
    graph.connect(scatter, viewportOnly, 0);
    graph.setBypass(bypassed, true);
    graph.setEvaluationMode(viewportOnly, EvaluationMode::viewportOnly);
    EXPECT_EQ(graph.resolutionNote(bypassed, true), "");
    EXPECT_EQ(graph.resolution(scatter, true).segments, 20);
    // Outside the viewport the second Resample is skipped too, which leaves no demand at all, and
    // its note is empty.
    EXPECT_EQ(graph.resolution(scatter, false).segments, 0);
    EXPECT_EQ(graph.resolutionNote(viewportOnly, false), "");

    // A Resample whose output carries guides asks for nothing either.
    const uint32_t guides = graph.addNode("Guides");
    const uint32_t shaped = graph.addNode("CurvesShift");
    const uint32_t guideResample = resample(12);
    graph.connect(guides, shaped, 0);
    graph.connect(shaped, guideResample, 0);
    EXPECT_EQ(graph.resolution(guides, true).segments, 0);
    EXPECT_EQ(graph.resolutionNote(guideResample, true), "");
    // An id that is not in the graph throws, with the id in the message, and does not pass for an
    // unset resolution.
    EXPECT_EQ(graphtest::thrownMessage([&] { graph.resolution(99, true); }), "unknown node 99");
}

} // namespace
} // namespace velloran
