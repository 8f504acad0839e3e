#include "graph/Graph.h"

#include "GraphTestOperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace velloran {
namespace {

class GraphKeys : public ::testing::Test {
protected:
    void SetUp() override {
        graphtest::registerTestTypes();
        source = graph.addNode("Source");
        middle = graph.addNode("Offset");
        last = graph.addNode("Offset");
        graph.connect(source, middle, 0);
        graph.connect(middle, last, 0);
    }

    std::map<uint32_t, uint64_t> keys(const EvalContext& context = {}) {
        EvaluationPass pass;
        for (const uint32_t id : graph.nodeIds())
            graph.cacheKey(id, context, pass);
        return pass.keys;
    }

    std::map<uint32_t, uint64_t> ownKeys() {
        EvaluationPass pass;
        for (const uint32_t id : graph.nodeIds())
            graph.cacheKey(id, EvalContext{}, pass);
        return pass.ownKeys;
    }

    Graph graph;
    uint32_t source = 0, middle = 0, last = 0;
};

TEST_F(GraphKeys, AParameterChangeReachesDownstreamKeysButNotTheirOwnKeys) {
    const auto before = keys();
    const auto ownBefore = ownKeys();
    graph.nodeOperator(middle).params().set("amount", 2.0);
    const auto after = keys();
    const auto ownAfter = ownKeys();
    EXPECT_EQ(after.at(source), before.at(source));
    EXPECT_NE(after.at(middle), before.at(middle));
    EXPECT_NE(after.at(last), before.at(last));
    EXPECT_EQ(ownAfter.at(source), ownBefore.at(source));
    EXPECT_NE(ownAfter.at(middle), ownBefore.at(middle));
    EXPECT_EQ(ownAfter.at(last), ownBefore.at(last));

    // Another node of the same type, parameters and upstream keys the same.
    const uint32_t twin = graph.addNode("Offset");
    graph.nodeOperator(twin).params().set("amount", 2.0);
    graph.connect(source, twin, 0);
    EXPECT_EQ(keys().at(twin), keys().at(middle));
    // Moving a connection onto that twin leaves the consumer's key as it was.
    graph.connect(twin, last, 0);
    EXPECT_EQ(keys().at(last), after.at(last));
}

TEST_F(GraphKeys, ABypassedNodeKeysAsWhatItPassesOn) {
    graph.setBypass(middle, true);
    const auto bypassed = keys();
    graph.nodeOperator(middle).params().set("amount", 7.0);
    graph.nodeOperator(middle).pinnedVersion = 3;
    EXPECT_EQ(keys(), bypassed);

    // Without a connected first input it is keyed like an active node.
    Graph lone;
    const uint32_t id = lone.addNode("Offset");
    lone.setBypass(id, true);
    EvaluationPass pass;
    const uint64_t key = lone.cacheKey(id, EvalContext{}, pass);
    lone.nodeOperator(id).params().set("amount", 7.0);
    EvaluationPass next;
    EXPECT_NE(lone.cacheKey(id, EvalContext{}, next), key);
}

TEST_F(GraphKeys, PinningTheLatestVersionKeysLikeNoPin) {
    const auto unpinned = keys();
    graph.nodeOperator(middle).pinnedVersion = 1;
    EXPECT_EQ(keys(), unpinned);
    graph.nodeOperator(middle).pinnedVersion = 2;
    EXPECT_NE(keys().at(middle), unpinned.at(middle));
}

TEST_F(GraphKeys, EachOutputOfASourceKeysApart) {
    Graph g;
    const uint32_t strands = g.addNode("Source");
    const uint32_t split = g.addNode("Split");
    const uint32_t first = g.addNode("CurvesShift");
    const uint32_t second = g.addNode("CurvesShift");
    const uint32_t again = g.addNode("CurvesShift");
    g.connect(strands, split, 0);
    g.connect(split, first, 0, 0);
    g.connect(split, second, 0, 1);
    g.connect(split, again, 0, 0);
    EvaluationPass pass;
    EXPECT_NE(g.cacheKey(first, {}, pass), g.cacheKey(second, {}, pass));
    EXPECT_EQ(g.cacheKey(first, {}, pass), g.cacheKey(again, {}, pass));
    EXPECT_NE(pass.ownKeys.at(first), pass.ownKeys.at(second));
}

TEST_F(GraphKeys, OnlyAScaleOtherThanOneEntersTheKeys) {
    const auto plain = keys();
    struct Case {
        double scale;
        bool same;
    };
    for (const Case& c : {Case{1.0, true}, Case{2.0, false},
                          Case{std::numeric_limits<double>::quiet_NaN(), false}}) {
        SCOPED_TRACE(c.scale);
        EvalContext context;
        context.scale = c.scale;
        const auto scaled = keys(context);
        for (const auto& [id, key] : plain)
            EXPECT_EQ(scaled.at(id) == key, c.same) << id;
    }
}

TEST_F(GraphKeys, NodeContextsTakeThePassResolution) {
    EvalContext context;
    context.segments = 12;
    EvaluationPass pass;
    EXPECT_EQ(nodeContext(middle, context, pass).segments, 12);
    pass.resolutions[source] = StrandResolution{20, last};
    EXPECT_EQ(nodeContext(source, context, pass).segments, 20);
    EXPECT_EQ(nodeContext(middle, context, pass).segments, 0);
}

} // namespace
} // namespace velloran
