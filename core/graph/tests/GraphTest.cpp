/*
 * Checks how a Graph is built, queried and copied, using small node types registered for the
 * tests. Ids are handed out from 1 in the order of the addNode calls, so many tests use literal
 * ids, and a 0 in a source list stands for an unfed slot. thrownMessage turns a call into the text
 * of its error, or an empty string when it succeeds, so the exact wording of the graph's errors is
 * part of what is tested. The link tests replay the same connections through plain connect and
 * through a shared ConnectionRun, with the plain path as the reference for the other.
 */
#include "graph/Graph.h"

#include "GraphTestOperators.h"
#include "graph/GraphError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::thrownMessage;

class GraphStructure : public ::testing::Test {
protected:
    // Runs before each test; the registration sits behind a call_once, so repeated calls add the
    // types just once per process.
    void SetUp() override { graphtest::registerTestTypes(); }
};

TEST_F(GraphStructure, IdsStartAtOneAndLookupsNameUnknownIds) {
    Graph graph;
    EXPECT_EQ(graph.addNode("Source"), 1u);
    EXPECT_EQ(graph.addNode("Offset"), 2u);
    EXPECT_EQ(graph.nodeIds(), (std::vector<uint32_t>{1, 2}));
    // An Offset starts with a single slot for its "in" port. Since no node gets id 0, that value
    // can mark the slot as unfed, and looking up node 0 fails just like looking up node 7.
    EXPECT_EQ(graph.nodeConst(2).sources, std::vector<uint32_t>{0});
    EXPECT_EQ(thrownMessage([&] { graph.node(7); }), "unknown node 7");
    EXPECT_EQ(thrownMessage([&] { graph.nodeInputs(0); }), "unknown node 0");
    EXPECT_EQ(thrownMessage([&] { graph.addNode(std::unique_ptr<Operator>()); }),
              "addNode: null operator");
    EXPECT_EQ(thrownMessage([&] { graph.addNode("Nope"); }), "unknown operator type 'Nope'");
    // Two nodes were added so far, and the two refused addNode calls must not use up an id.
    EXPECT_EQ(graph.nextId, 3u);
    // A node added directly gets every parameter at its default.
    const uint32_t direct = graph.addNode(std::make_unique<graphtest::OffsetOp>());
    // The fallback of -1 differs from the default of 1, so a parameter that was never set would
    // show here.
    EXPECT_EQ(graph.nodeOperatorConst(direct).params().getNumber("amount", -1.0), 1.0);
    // "affect" is not among the specs OffsetOp lists, so a node must also receive parameters
    // declared outside its own paramSpecs.
    EXPECT_TRUE(graph.nodeOperatorConst(direct).params().has("affect"));
}

// Every rejected connection leaves the graph as it was.
TEST_F(GraphStructure, RejectedConnectionsNameTheirReason) {
    Graph graph;
    const uint32_t source = graph.addNode("Source");
    const uint32_t a = graph.addNode("Offset");
    const uint32_t b = graph.addNode("Offset");
    const uint32_t mesh = graph.addNode("Mesh");
    const uint32_t field = graph.addNode("Field");
    const uint32_t value = graph.addNode("Value");
    const uint32_t split = graph.addNode("Split");
    const uint32_t vector = graph.addNode("Value");
    // The Value node reads "kind" whenever its output port is asked for, so this changes what the
    // connection check sees. The other Value node keeps the default "number".
    graph.nodeOperator(vector).params().set("kind", std::string("vec3"));
    graph.connect(source, a, 0);
    graph.connect(a, b, 0);
    // Exposed parameters take the slots after the operator's own inputs, in the order given: "in"
    // is 0, "amount" 1, "label" 2 and "weight" 3. Node a exposes nothing and has slot 0 only.
    graph.setParamInputs(b, {"amount", "label", "weight"});
    graph.connect(field, b, 3); // "weight" is a Field port

    struct Case {
        uint32_t source, target;
        std::size_t slot, output;
        std::string message;
    };
    // All cases run on the same graph, so a connection accepted by mistake would also change what
    // the later cases meet.
    const std::vector<Case> cases = {
        {a, a, 0, 0, "connection would create a cycle"},
        {b, a, 0, 0, "connection would create a cycle"},
        // b is downstream of the field through its exposed "weight" slot.
        {b, field, 0, 0, "connection would create a cycle"},
        {mesh, a, 0, 0, "type mismatch: Mesh -> Strands"},
        {field, b, 1, 0,
         "type mismatch: Field -> Value: 'amount' takes one value for the whole node, and a field "
         "gives one per strand (drive it with a Value node, or an Expression set to give a value)"},
        {value, b, 2, 0, "type mismatch: a number Value cannot feed 'label', which takes text"},
        {vector, b, 3, 0,
         "type mismatch: a vec3 Value cannot feed 'weight', which takes a field or a number"},
        {source, a, 3, 0, "Offset has no input slot 3"},
        {source, b, 4, 0, "Offset has no input slot 4"},
        {source, a, 0, 1, "Source has no output 1"},
        {split, a, 0, 2, "Split has no output 2"},
        {99, a, 0, 0, "unknown node 99"},
        {source, 99, 0, 0, "unknown node 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(thrownMessage([&] { graph.connect(c.source, c.target, c.slot, c.output); }),
                  c.message);
    }
    // The lists are as they were before the cases: b has a in slot 0, nothing in slots 1 and 2,
    // and the field in slot 3.
    EXPECT_EQ(graph.nodeConst(a).sources, std::vector<uint32_t>{source});
    EXPECT_EQ(graph.nodeConst(b).sources, (std::vector<uint32_t>{a, 0, 0, field}));
    EXPECT_EQ(graph.nodeConst(field).sources, std::vector<uint32_t>{0});

    EXPECT_EQ(thrownMessage([&] { graph.outputIndexOf(split, "x"); }),
              "Split has no output 'x' (out, guides)");
    EXPECT_EQ(thrownMessage([&] { graph.outputIndexOf(source, "x"); }),
              "Source has no output 'x' (out)");
    EXPECT_EQ(thrownMessage([&] { graph.inputIndexOf(b, "x"); }), "Offset has no input 'x'");
    EXPECT_EQ(graph.inputIndexOf(b, "weight"), 3u);
    EXPECT_EQ(graph.outputIndexOf(split, "guides"), 1u);
    // Split has outputs 0 and 1, so 2 is the first index out of range.
    EXPECT_EQ(thrownMessage([&] { graph.outputType(split, 2); }), "Split has no output 2");
}

// Nodes that feed nothing skip the cycle walk; a cycle through a copied graph or through a
// node that fed something before is still refused.
TEST_F(GraphStructure, CyclesAreRefusedInCopiesAndAfterRewiring) {
    Graph graph;
    const uint32_t source = graph.addNode("Source");
    const uint32_t a = graph.addNode("Offset");
    const uint32_t b = graph.addNode("Offset");
    const uint32_t c = graph.addNode("Offset");
    graph.connect(source, a, 0);
    graph.connect(a, b, 0);
    graph.connect(b, c, 0);

    // The copy has to know which nodes already feed others. If that were lost, the cycle walk
    // would be skipped and c -> a would close the loop a -> b -> c -> a.
    Graph copied = graph.copy();
    EXPECT_EQ(thrownMessage([&] { copied.connect(c, a, 0); }), "connection would create a cycle");

    graph.connect(source, b, 0); // a feeds nothing now, though it did before
    // The chain is now source -> b -> c, so c -> a only extends it and replaces the old source of
    // a. With a at the end of the chain, a -> b is a cycle again, as checked below.
    EXPECT_NO_THROW(graph.connect(c, a, 0));
    EXPECT_EQ(thrownMessage([&] { graph.connect(a, source, 0); }), "Source has no input slot 0");
    EXPECT_EQ(thrownMessage([&] { graph.connect(a, b, 0); }), "connection would create a cycle");
}

TEST_F(GraphStructure, ReconnectingReplacesTheSource) {
    Graph graph;
    const uint32_t first = graph.addNode("Source");
    const uint32_t second = graph.addNode("Split");
    const uint32_t target = graph.addNode("Offset");
    graph.connect(first, target, 0);
    graph.connect(second, target, 0, 0);
    uint32_t source = 0;
    // Starts at 9 so that the 0 expected below must have been written by inputSource.
    uint64_t output = 9;
    EXPECT_TRUE(graph.inputSource(target, 0, &source, &output));
    EXPECT_EQ(source, second);
    EXPECT_EQ(output, 0u);
    // Offset has only slot 0 and Source has none, so both calls ask for a slot that does not
    // exist. The answer is false, not an exception.
    EXPECT_FALSE(graph.inputSource(target, 1, &source, &output));
    EXPECT_FALSE(graph.inputSource(first, 0));
}

// CurvesShift declares Curves for its input and its output. The type reported for it is found by
// following its input upstream, through other such nodes, to one with a definite type; with
// nothing connected it stays Curves.
TEST_F(GraphStructure, CurvesOutputsReportWhatFeedsThem) {
    Graph graph;
    const uint32_t guides = graph.addNode("Guides");
    const uint32_t strands = graph.addNode("Source");
    const uint32_t fedGuides = graph.addNode("CurvesShift");
    const uint32_t chained = graph.addNode("CurvesShift");
    const uint32_t fedStrands = graph.addNode("CurvesShift");
    const uint32_t unfed = graph.addNode("CurvesShift");
    graph.connect(guides, fedGuides, 0);
    graph.connect(fedGuides, chained, 0);
    graph.connect(strands, fedStrands, 0);
    EXPECT_EQ(graph.outputType(fedGuides, 0), PortType::Guides);
    EXPECT_EQ(graph.outputType(chained, 0), PortType::Guides);
    EXPECT_EQ(graph.outputType(fedStrands, 0), PortType::Strands);
    EXPECT_EQ(graph.outputType(unfed, 0), PortType::Curves);
    // Guides reach a Strands input only through Curves typing, and are refused directly.
    const uint32_t offset = graph.addNode("Offset");
    EXPECT_EQ(thrownMessage([&] { graph.connect(guides, offset, 0); }),
              "type mismatch: Guides -> Strands");
}

TEST_F(GraphStructure, CurvesChainsStopAfterTheHopLimit) {
    Graph graph;
    const uint32_t head = graph.addNode("Source");
    uint32_t last = head;
    // The Source is node 1 and the pass-through nodes are 2 to 1001, so afterwards last is 1001,
    // the 1000th of them, and last - 1 is the 999th.
    for (int i = 0; i < 1000; ++i) {
        const uint32_t next = graph.addNode("CurvesShift");
        graph.connect(last, next, 0);
        last = next;
    }
    // 999 hops from the 999th pass-through node reach the head; from the 1000th they do not.
    EXPECT_EQ(graph.outputType(last - 1, 0), PortType::Strands);
    EXPECT_EQ(graph.outputType(last, 0), PortType::Curves);
}

// A connection to make: source, target, slot.
struct Link {
    uint32_t source;
    uint32_t target;
    std::size_t slot;
};

// Each link's refusal (empty when made), then every node's sources and output type, for a graph
// of `types` (ids from 1 in order) connected one link after another, through one run or not.
std::vector<std::string> linkOutcomes(const std::vector<std::string>& types,
                                      const std::vector<Link>& links, bool inRun) {
    Graph graph;
    for (const std::string& type : types)
        graph.addNode(type);
    // One run spans all the links, refused and replacing ones included, so whatever it keeps
    // between calls must stay right while the graph changes.
    Graph::ConnectionRun run;
    std::vector<std::string> outcomes;
    // A refusal does not end the sequence. Entry i belongs to link i, and the entries of the nodes
    // start at links.size().
    for (const Link& link : links)
        outcomes.push_back(thrownMessage([&] {
            if (inRun)
                graph.connect(link.source, link.target, link.slot, 0, run);
            else
                graph.connect(link.source, link.target, link.slot);
        }));
    for (const uint32_t id : graph.nodeIds()) {
        std::string sources;
        // Unfed slots are written too, so an unfed CurvesShift gives "0 Curves".
        for (const uint32_t source : graph.nodeConst(id).sources)
            sources += std::to_string(source) + " ";
        outcomes.push_back(sources + portTypeName(graph.outputType(id, 0)));
    }
    return outcomes;
}

TEST_F(GraphStructure, AConnectionRunAnswersAsConnectInAnyOrder) {
    // 1 Guides and 2 Source feed chains of CurvesShift (3..32) that branch into Offsets (33..38)
    // and a Mesh (39); links replace earlier ones, refusals and cycles come in between.
    std::vector<std::string> types = {"Guides", "Source"};
    // i = 6, 13, 20 and 27 become Resample, which are ids 9, 16, 23 and 30, so the chains mix two
    // node types that take and give Curves.
    for (int i = 0; i < 30; ++i)
        types.push_back(i % 7 == 6 ? "Resample" : "CurvesShift");
    for (int i = 0; i < 6; ++i)
        types.push_back("Offset");
    types.push_back("Mesh");
    std::vector<Link> links = {{1, 3, 0}, {2, 18, 0}};
    // Node 18 already has the Source in front of it, which splits the nodes into two chains: 3 to
    // 17 behind the Guides and 18 to 32 behind the Source.
    for (uint32_t id = 4; id <= 32; ++id)
        if (id != 18)
            links.push_back({id - 1, id, 0});
    // Taken in this order, {2, 3} turns the first chain from guides to strands and {1, 18} turns
    // the second from strands to guides, so types found earlier stop being true. {39, 20} offers a
    // Mesh to a Curves input and {12, 12} links a node to itself.
    const std::vector<Link> branches = {{10, 33, 0}, {17, 34, 0}, {25, 35, 0}, {32, 36, 0},
                                        {2, 3, 0},   {12, 37, 0}, {1, 18, 0},  {30, 38, 0},
                                        {39, 20, 0}, {20, 12, 0}, {12, 12, 0}, {31, 36, 0}};
    links.insert(links.end(), branches.begin(), branches.end());
    std::mt19937 random(7);
    // Order 0 is the list as written, 1 its reverse and the rest are shuffles. The seed is fixed
    // and the generator runs on between orders, so the shuffles differ from each other but repeat
    // on each run with the same standard library.
    for (int order = 0; order < 40; ++order) {
        std::vector<Link> ordered = links;
        if (order == 1)
            std::reverse(ordered.begin(), ordered.end());
        else if (order > 1)
            std::shuffle(ordered.begin(), ordered.end(), random);
        EXPECT_EQ(linkOutcomes(types, ordered, true), linkOutcomes(types, ordered, false))
            << "order " << order;
    }
    // The answers differ with the order: Guides reach an Offset through the chain, or do not.
    std::vector<Link> forward = links;
    const std::vector<std::string> outcomes = linkOutcomes(types, forward, true);
    // There are 42 links and the last 12 are the branches, so this is entry 30, the link {10, 33,
    // 0}; node 10 still carries guides at that point. The 12 has to follow the number of branches.
    EXPECT_EQ(outcomes[links.size() - 12], "type mismatch: Guides -> Strands");
}

TEST_F(GraphStructure, AConnectionRunKeepsTheHopLimit) {
    // Guides, 1,000 CurvesShift, two Offsets: the 999th pass-through node still carries guides,
    // the 1000th gives Curves.
    std::vector<std::string> types = {"Guides"};
    for (int i = 0; i < 1000; ++i)
        types.push_back("CurvesShift");
    types.push_back("Offset");
    types.push_back("Offset");
    std::vector<Link> links;
    // Node 1 is the Guides, 2 to 1001 are the CurvesShift nodes, and 1002 and 1003 are the
    // Offsets.
    for (uint32_t id = 2; id <= 1001; ++id)
        links.push_back({id - 1, id, 0});
    links.push_back({1000, 1002, 0});
    links.push_back({1001, 1003, 0});
    const std::vector<std::string> outcomes = linkOutcomes(types, links, true);
    EXPECT_EQ(outcomes, linkOutcomes(types, links, false));
    EXPECT_EQ(outcomes[links.size() - 2], "type mismatch: Guides -> Strands");
    // A Strands input accepts Curves, so the link past the limit is made although guides feed the
    // chain.
    EXPECT_EQ(outcomes[links.size() - 1], "");
    // Read backwards, the Offsets are connected while the chain is unfed.
    std::reverse(links.begin(), links.end());
    EXPECT_EQ(linkOutcomes(types, links, true), linkOutcomes(types, links, false));
}

struct Visit {
    std::string path;
    std::string type;
};

std::vector<std::string> walk(const Graph& graph, uint32_t from, int stopAfter = -1,
                              bool* result = nullptr) {
    // Each visit is kept as path and type, such as "top/end:Offset". A negative stopAfter visits
    // everything; otherwise the callback returns false once that many nodes were seen, which ends
    // the walk and makes its result false.
    std::vector<std::string> seen;
    const bool finished = graph.forEachActiveUpstream(
        from,
        [&](const std::string& path, const Operator& op) {
            seen.push_back(path + ":" + op.typeName());
            return stopAfter < 0 || static_cast<int>(seen.size()) < stopAfter;
        },
        "top/");
    if (result != nullptr)
        *result = finished;
    return seen;
}

TEST_F(GraphStructure, UpstreamWalkSkipsBypassedPassThroughNodes) {
    Graph graph;
    const uint32_t source = graph.addNode("Source");
    const uint32_t passed = graph.addNode("Offset");
    const uint32_t unfedBypassed = graph.addNode("Offset");
    const uint32_t split = graph.addNode("Split");
    const uint32_t field = graph.addNode("Field");
    const uint32_t last = graph.addNode("Offset");
    // The Split gets no name, so its path below is the bare prefix "top/".
    for (const auto& [id, name] : std::vector<std::pair<uint32_t, std::string>>{
             {source, "src"}, {passed, "pass"}, {unfedBypassed, "lone"}, {last, "end"}})
        graph.setNodeName(id, name);
    graph.connect(source, passed, 0);
    graph.connect(passed, split, 0);
    graph.connect(split, last, 0);
    graph.setParamInputs(last, {"weight"});
    graph.connect(field, last, 1); // exposed slots are not followed
    graph.setBypass(passed, true);
    graph.setBypass(unfedBypassed, true);

    EXPECT_EQ(walk(graph, last),
              (std::vector<std::string>{"top/end:Offset", "top/:Split", "top/src:Source"}));
    // A bypassed node with nothing connected has no source to stand in for it, so it is visited
    // itself.
    EXPECT_EQ(walk(graph, unfedBypassed), std::vector<std::string>{"top/lone:Offset"});

    bool finished = false;
    // Id 0 and an unknown id visit nothing and still count as finished, where other lookups throw.
    EXPECT_TRUE(walk(graph, 0, -1, &finished).empty());
    EXPECT_TRUE(finished);
    EXPECT_TRUE(walk(graph, 42, -1, &finished).empty());
    EXPECT_TRUE(finished);
    EXPECT_EQ(walk(graph, last, 1, &finished).size(), 1u);
    EXPECT_FALSE(finished);
}

TEST_F(GraphStructure, CopiesAreIndependentWithExplicitVersions) {
    Graph graph;
    const uint32_t source = graph.addNode("Source");
    const uint32_t offset = graph.addNode("Offset");
    graph.connect(source, offset, 0);
    graph.setNodeName(offset, "move");
    graph.nodeOperator(offset).params().set("amount", 2.5);
    graph.setKeyedParams(offset, {{"level", {"lv"}}});
    // Evaluating first gives the graph a cached output and result info to compare. It also makes
    // the counter nonzero, without which the 0 expected in the copy would prove nothing.
    graph.evaluate(offset, EvalContext{});
    ASSERT_GT(graph.nodeEvaluations, 0u);

    Graph copy = graph.copy();
    EXPECT_EQ(copy.nodeIds(), graph.nodeIds());
    EXPECT_EQ(copy.nextId, graph.nextId);
    EXPECT_EQ(copy.nodeConst(offset).sources, std::vector<uint32_t>{source});
    EXPECT_EQ(copy.nodeConst(offset).name, "move");
    EXPECT_EQ(copy.nodeOperatorConst(offset).name, "move");
    EXPECT_EQ(copy.paramControls(offset), graph.paramControls(offset));
    EXPECT_EQ(copy.nodeOperatorConst(offset).params().getNumber("amount", 0.0), 2.5);
    EXPECT_EQ(copy.nodeEvaluations, 0u);
    EXPECT_EQ(copy.epoch, 0u);
    EXPECT_EQ(copy.lastResultInfo(offset), graph.lastResultInfo(offset));
    EXPECT_TRUE(samePortValue(copy.cachedOutput(offset), graph.cachedOutput(offset)));
    for (const uint32_t id : copy.nodeIds())
        EXPECT_EQ(copy.nodeOperatorConst(id).pinnedVersion, 1);
    // The copy owns its own operators, so setting "amount" to 4 there must leave the 2.5 here.
    EXPECT_NE(&copy.nodeOperatorConst(offset), &graph.nodeOperatorConst(offset));

    copy.nodeOperator(offset).params().set("amount", 4.0);
    EXPECT_EQ(graph.nodeOperatorConst(offset).params().getNumber("amount", 0.0), 2.5);

    Graph moved(std::move(copy));
    EXPECT_EQ(moved.nodeIds(), graph.nodeIds());
    // Reads the moved-from graph on purpose: the move is expected to leave these containers empty.
    EXPECT_TRUE(copy.nodes.empty());
    EXPECT_TRUE(copy.runKinds.empty());
}

TEST_F(GraphStructure, ControlInputNamesAreSortedAndUnique) {
    Graph graph;
    const uint32_t a = graph.addNode("Offset");
    const uint32_t b = graph.addNode("Offset");
    // "x" drives a parameter on both nodes and must be listed once. The names come back sorted,
    // each with the prefix "control:".
    graph.setKeyedParams(a, {{"amount", {"zeta"}}, {"shift", {"x", "y", "alpha"}}});
    graph.setKeyedParams(b, {{"level", {"x"}}});
    EXPECT_EQ(graph.controlInputNames(), (std::vector<std::string>{"control:alpha", "control:x",
                                                                   "control:y", "control:zeta"}));
}

} // namespace
} // namespace velloran
