/*
 * Exercises the result cache of Graph with small chains of Source and Offset nodes. Evaluating a
 * node stores results along the chain; the tests then look at which nodes still hold one, how many
 * bytes are counted, and what trimming removes. Further tests let a new graph adopt the results of
 * an old one, by node name or through the key of a result. Strand sets share arrays between
 * results, so byte counts and lifetimes follow arrays rather than nodes.
 */
#include "graph/Graph.h"

#include "GraphTestOperators.h"
#include "graph/OperatorRegistry.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::op;

class GraphCache : public ::testing::Test {
protected:
    // The types must be registered before a test adds its first node by type name.
    void SetUp() override { graphtest::registerTestTypes(); }

    uint32_t source(long long count) {
        const uint32_t id = graph.addNode("Source");
        graph.nodeOperator(id).params().set("count", count);
        return id;
    }

    // Collects the ids of the nodes that hold a result at this moment, so a test can compare the
    // whole cache state at once.
    std::set<uint32_t> holding() const {
        std::set<uint32_t> out;
        for (const auto& [id, node] : graph.nodes)
            if (node.hasResult)
                out.insert(id);
        return out;
    }

    Graph graph;
    EvalContext context;
};

// Adds up one set's arrays without looking for sharing with other sets; the tests add or leave out
// shared arrays themselves.
uint64_t arrayBytes(const StrandSet& strands) {
    uint64_t total = 0;
    strands.visitArrays([&](const void*, uint64_t bytes) { total += bytes; });
    return total;
}

TEST_F(GraphCache, SharedArraysCountOnce) {
    const uint32_t a = source(10);
    const uint32_t passing = graph.addNode("Offset");
    const uint32_t moving = graph.addNode("Offset");
    // An offset of 0 must add no array to the cache: the expected total is the source's arrays
    // plus a single new points array, the one from the second Offset.
    graph.nodeOperator(passing).params().set("amount", 0.0);
    graph.connect(a, passing, 0);
    graph.connect(passing, moving, 0);
    graph.evaluate(moving, context);
    const auto input = sharedInput<StrandSet>(graph.cachedOutput(a));
    const auto moved = sharedInput<StrandSet>(graph.cachedOutput(moving));
    // The moved strands share every array but their points with the input.
    const uint64_t points = moved->pointCount() * sizeof(Vec3f);
    EXPECT_EQ(graph.cacheBytes(), arrayBytes(*input) + points);
}

TEST_F(GraphCache, CountsEachLargeArrayOfTheStoredResultsOnce) {
    // Three points a strand: arrays past the pool's threshold.
    constexpr long long strands = 400000;
    const uint32_t large = source(strands);
    const uint32_t moved = graph.addNode("Offset");
    graph.connect(large, moved, 0);
    const uint32_t small = source(10);
    const uint32_t movedSmall = graph.addNode("Offset");
    graph.connect(small, movedSmall, 0);
    graph.evaluate(moved, context);
    graph.evaluate(movedSmall, context);
    // The moved strands share the source's widths, not its points; small sets do not count.
    const detail::SpareCounts counts = graph.largeArrayCounts();
    // The braces list one entry per array: 400000 strands of three points give 1200000, twice for
    // points and once for the shared widths. The sets of 10 strands add no entry.
    EXPECT_EQ(counts.points, (std::vector<std::size_t>{3 * strands, 3 * strands}));
    EXPECT_EQ(counts.widths, std::vector<std::size_t>{3 * strands});
}

TEST_F(GraphCache, ZeroNeverTrimsAndTheRequestedNodeSurvivesAlone) {
    const uint32_t a = source(10);
    const uint32_t b = graph.addNode("Offset");
    graph.connect(a, b, 0);
    // A limit of 0 means no limit, so both results stay.
    graph.cacheLimit = 0;
    graph.evaluate(b, context);
    EXPECT_EQ(holding(), (std::set<uint32_t>{a, b}));

    graph.cacheLimit = 1;
    // Changing the amount makes the node run again, so that the pass ends with a trim under the
    // new limit of one byte.
    graph.nodeOperator(b).params().set("amount", 3.0);
    graph.evaluate(b, context);
    // The source's arrays are shared with b's result apart from its points, so dropping it
    // frees its points only; b is kept whatever it weighs.
    EXPECT_EQ(holding(), std::set<uint32_t>{b});
    EXPECT_EQ(graph.evictions, 1u);
    // A node whose result was dropped answers with an empty value; asking does not evaluate it
    // again.
    EXPECT_TRUE(samePortValue(graph.cachedOutput(a), PortValue{}));
}

TEST_F(GraphCache, TrimmingDropsTheLeastRecentlyUsedThenTheCheapestPerByteThenById) {
    // Epochs and costs are listed in the order in which the nodes are created, while the last
    // member is a node id, counted from 1. A cost of -1 means that the entry is erased.
    struct Case {
        std::string name;
        std::vector<uint64_t> epochs;
        std::vector<double> costs;
        uint32_t dropped;
    };
    // Three equal sources with arrays of their own; the limit lets two stay.
    const std::vector<Case> cases = {
        {"least recently used", {3, 1, 2}, {5, 9, 5}, 2},
        {"cheapest per byte", {1, 1, 1}, {4, 2, 3}, 2},
        {"smallest id", {1, 1, 1}, {2, 2, 2}, 1},
        {"no cost entry counts 0", {1, 1, 1}, {2, -1, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g;
        std::vector<uint32_t> ids;
        for (int i = 0; i < 3; ++i) {
            ids.push_back(g.addNode("Source"));
            g.evaluate(ids.back(), context);
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Replaces the epoch set by the evaluation, so that the table alone decides the order.
            g.node(ids[i]).lastUsedEpoch = c.epochs[i];
            if (c.costs[i] < 0)
                g.costMs.erase(ids[i]);
            else
                g.costMs[ids[i]] = c.costs[i];
        }
        const uint64_t each = g.cacheBytes() / 3;
        // Three equal results against room for two: one eviction brings the total exactly to the
        // limit, which must be enough to stop.
        g.cacheLimit = 2 * each;
        // No node has id 0, so none of the three is protected from the trim.
        g.trimCache(0);
        EXPECT_FALSE(g.nodeConst(c.dropped).hasResult);
        EXPECT_EQ(g.evictions, 1u);
        EXPECT_EQ(g.cacheBytes(), 2 * each);
    }
}

TEST_F(GraphCache, ResultsWithoutStrandArraysAreNeverDropped) {
    const uint32_t guides = graph.addNode("Guides");
    const uint32_t strands = source(10);
    graph.evaluate(guides, context);
    graph.evaluate(strands, context);
    // The oldest epoch would make the guides the first to go if they could be dropped at all. The
    // strands are the protected node, so the trim must end with the limit still exceeded.
    graph.node(guides).lastUsedEpoch = 0;
    graph.cacheLimit = 1;
    graph.trimCache(strands);
    EXPECT_EQ(holding(), (std::set<uint32_t>{guides, strands}));
    EXPECT_EQ(graph.evictions, 0u);
}

TEST_F(GraphCache, SwitchingCachingOffEmptiesEveryNode) {
    const uint32_t a = source(4);
    graph.evaluate(a, context);
    // A stored result has a nonzero stamp; 0 stands for no result, as seen after caching is
    // switched off.
    EXPECT_NE(graph.lastResultInfo(a), 0u);
    graph.setCaching(false);
    EXPECT_TRUE(holding().empty());
    EXPECT_TRUE(samePortValue(graph.cachedOutput(a), PortValue{}));
    EXPECT_EQ(graph.lastResultInfo(a), 0u);
    EXPECT_EQ(graph.cacheBytes(), 0u);
    // An unknown id is an error here, unlike a known node without a result.
    EXPECT_EQ(graphtest::thrownMessage([&] { graph.lastResultInfo(9); }), "unknown node 9");
}

TEST_F(GraphCache, AReplacingGraphAdoptsUnchangedResults) {
    const uint32_t a = source(6);
    const uint32_t b = graph.addNode("Offset");
    graph.connect(a, b, 0);
    graph.setNodeName(a, "roots");
    graph.setNodeName(b, "move");
    graph.evaluate(b, context);
    const uint64_t stampA = graph.lastResultInfo(a);

    Graph next;
    const uint32_t a2 = next.addNode("Source");
    next.nodeOperator(a2).params().set("count", 6LL);
    const uint32_t b2 = next.addNode("Offset");
    next.connect(a2, b2, 0);
    next.setNodeName(a2, "roots");
    next.setNodeName(b2, "renamed");
    next.adoptCache(graph);
    // The node of the same name and type holds its result at once; the renamed one finds it
    // through its key in the pass.
    EXPECT_EQ(next.lastResultInfo(a2), stampA);
    EXPECT_EQ(next.lastResultInfo(b2), 0u);
    // Both results stay pending until a pass has run, including the one already placed by name.
    EXPECT_EQ(next.adoptedResults.size(), 2u);

    EXPECT_TRUE(samePortValue(next.evaluate(b2, context), graph.cachedOutput(b)));
    // The renamed node took its result by key, so no operator ran. Its stamp travels with the
    // result, which the next check compares.
    EXPECT_EQ(next.nodeEvaluations, 0u);
    EXPECT_TRUE(next.adoptedResults.empty());
    EXPECT_EQ(graph.lastResultInfo(b), next.lastResultInfo(b2));
    // Adopting shares the results; the old graph keeps its own.
    EXPECT_TRUE(graph.nodeConst(a).hasResult);
}

TEST_F(GraphCache, PendingAdoptedResultsAreTakenAfterThePass) {
    const uint32_t a = source(6);
    const uint32_t b = graph.addNode("Offset");
    graph.connect(a, b, 0);
    graph.evaluate(b, context);

    Graph next;
    const uint32_t a2 = next.addNode("Source");
    next.nodeOperator(a2).params().set("count", 6LL);
    const uint32_t b2 = next.addNode("Offset");
    next.connect(a2, b2, 0);
    const uint32_t other = next.addNode("Source");
    next.adoptCache(graph);
    // The pass evaluates only an unconnected node. Afterwards nothing is pending, and the two
    // nodes it never visited hold the old results, recognised by equal stamps.
    next.evaluate(other, context);
    EXPECT_TRUE(next.adoptedResults.empty());
    EXPECT_EQ(next.lastResultInfo(b2), graph.lastResultInfo(b));
    EXPECT_EQ(next.lastResultInfo(a2), graph.lastResultInfo(a));
}

// "GraphCacheProbe": strands of its own (one strand) after calling `onRun`.
class ProbeOp final : public Operator {
public:
    // Static because the registry's factory creates the operators, which leaves a test no instance
    // to set it on.
    static inline std::function<void()> onRun;
    std::string typeName() const override { return "GraphCacheProbe"; }
    std::vector<Port> inputs() const override { return {Port{"in", PortType::Strands, true, {}}}; }
    // The incoming strands are ignored; the connection only makes the probe run after the nodes
    // above it.
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        if (onRun)
            onRun();
        return std::shared_ptr<const StrandSet>(graphtest::makeStrands(1, 2));
    }
};

// A drag rebuilds the graph at every step and the new one adopts the old one's results: the
// result a node replaces is let go once the node has run again, so that its arrays serve the
// nodes after it instead of living until the pass ends.
TEST_F(GraphCache, ANodesAdoptedResultIsLetGoOnceTheNodeHasRunAgain) {
    static std::once_flag registered;
    // The registry outlives a single test, so a repeated run in the same process must not add the
    // type a second time.
    std::call_once(registered, [] {
        OperatorRegistry::instance().add(
            "GraphCacheProbe",
            OperatorInfo{"test", "A node type of the graph tests.", "", "", true},
            [] { return std::make_unique<ProbeOp>(); });
    });
    // Both graphs get the same node names, which lets the second adopt by name; only the amount of
    // the first Offset differs.
    const auto build = [](Graph& g, double amount) {
        const uint32_t roots = g.addNode("Source");
        const uint32_t move = g.addNode("Offset");
        const uint32_t shift = g.addNode("Offset");
        const uint32_t probe = g.addNode("GraphCacheProbe");
        g.nodeOperator(move).params().set("amount", amount);
        g.nodeOperator(shift).params().set("amount", 5.0);
        g.connect(roots, move, 0);
        g.connect(move, shift, 0);
        g.connect(shift, probe, 0);
        g.setNodeName(roots, "roots");
        g.setNodeName(move, "move");
        g.setNodeName(shift, "shift");
        g.setNodeName(probe, "probe");
        return std::pair{move, probe};
    };
    const auto [move, probe] = build(graph, 1.0);
    graph.evaluate(probe, context);
    // A weak pointer watches the old result without keeping it alive.
    const std::weak_ptr<const StrandSet> moved = sharedInput<StrandSet>(graph.cachedOutput(move));

    Graph next;
    const auto [nextMove, nextProbe] = build(next, 2.0);
    next.adoptCache(graph);
    // With the old graph gone, the new one alone keeps the adopted result alive, as the assertion
    // below confirms. Otherwise the old graph would hold it throughout and the probe could not see
    // it go.
    graph = Graph{};
    ASSERT_FALSE(moved.expired());
    bool goneWhenProbed = false;
    ProbeOp::onRun = [&] { goneWhenProbed = moved.expired(); };
    next.evaluate(nextProbe, context);
    // The callback refers to a local variable, so it must not outlive this test.
    ProbeOp::onRun = nullptr;
    EXPECT_TRUE(goneWhenProbed);
    // The first point shows the new amount of 2, not the 1 of the adopted result.
    EXPECT_EQ(sharedInput<StrandSet>(next.cachedOutput(nextMove))->strandPoints(0)[0].x, 2.0f);
}

TEST_F(GraphCache, ChannelNamesOfTheStoredStrands) {
    const uint32_t a = source(6);
    graph.nodeOperator(a).params().set("previewOnly", std::string("1"));
    const uint32_t guides = graph.addNode("Guides");
    graph.evaluate(a, context);
    graph.evaluate(guides, context);
    std::vector<std::string> names{"kept"};
    // A result that is not strands returns false and leaves the list as it was. For strands the
    // list is replaced, even when there are no channels to name, so "kept" disappears.
    EXPECT_FALSE(graph.cachedChannelNames(guides, names));
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
    EXPECT_TRUE(graph.cachedChannelNames(a, names));
    EXPECT_TRUE(names.empty());
    // An output index past the last one and an unknown node both yield an empty value instead of
    // an error.
    EXPECT_TRUE(samePortValue(graph.cachedOutputAt(a, 1), PortValue{}));
    EXPECT_TRUE(samePortValue(graph.cachedOutputAt(77, 0), PortValue{}));
}

} // namespace
} // namespace velloran
