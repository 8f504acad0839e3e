/*
 * Collapses chosen nodes of small graphs into a Compound and checks both sides of the cut: the
 * definition inside and the connections left outside. Each graph is first completed by
 * normalizeGraphText, so the results can be compared as exact JSON text. Further tests cover how
 * inputs are named, which node becomes the output, and the refusals, which have to leave the graph
 * as it was.
 */
#include "GraphTestOperators.h"
#include "graph/GraphJson.h"
#include "graph/completeNode.h"
#include "graph/readGraphJson.h"
#include "graph/writeGraphJson.h"
#include "graphEditFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using edittest::refusal;
using nlohmann::json;
using Renames = std::vector<GraphJson::Rename>;
using Names = std::vector<std::string>;

// Normalizing comes first because the texts below leave out fields, such as a node's version, that
// the expected results contain.
GraphJson completedGraph(const char* text) { return parseGraphJson(normalizeGraphText(text)); }

// b takes a's output and g's guides, and feeds z.
const char* const kGroupOfTwo = R"({"nodes": [
    {"name": "g", "type": "Guides", "ui": {"x": -100, "y": 0}},
    {"name": "a", "type": "Scatter", "ui": {"x": 0, "y": 0}},
    {"name": "b", "type": "Interpolate", "ui": {"x": 100, "y": 50}},
    {"name": "z", "type": "Clump", "ui": {"x": 200, "y": 0}}],
    "connections": [{"from": "a", "to": "b", "input": "strands"},
    {"from": "g", "to": "b", "input": "guides"}, {"from": "b", "to": "z", "input": "strands"}],
    "output": "z"})";

// Returns a copy, so the definition stays usable after the graph is changed again.
json definitionOf(GraphJson& graph, const std::string& compound) {
    return graph.findNode(compound).at("params").at("definition");
}

TEST(CollapseToCompound, MovesTheNodesIntoACompoundWiredAsBefore) {
    GraphJson graph = completedGraph(kGroupOfTwo);
    // Taken before the collapse, since a and b are no longer in the outer graph afterwards.
    const json a = graph.findNode("a");
    const json b = graph.findNode("b");
    // The selection is out of order, repeats a and names an unknown node. Duplicates and unknown
    // names are ignored, and the inner nodes keep the graph's order, a before b.
    EXPECT_EQ(graph.collapseToCompound({"b", "a", "a", "ghost"}), "compound");

    EXPECT_EQ(graph.nodeNames(), (Names{"g", "z", "compound"}));
    const json& compound = graph.findNode("compound");
    // The middle of the moved nodes: a at (0, 0) and b at (100, 50) give (50, 25).
    EXPECT_EQ(compound.at("ui").dump(), R"({"x":50.0,"y":25.0})");
    const json definition = definitionOf(graph, "compound");
    // Only g's connection crosses the cut, so there is one input, named after the port it feeds.
    // The link from a to b stays inside.
    EXPECT_EQ(definition.at("inputs").dump(), R"([{"name":"guides","type":"Guides"}])");
    EXPECT_EQ(definition.at("expose"), json::object());
    const json& inner = definition.at("graph");
    EXPECT_EQ(inner.at("version"), 1);
    EXPECT_EQ(inner.at("output"), "b");
    ASSERT_EQ(inner.at("nodes").size(), 3u);
    EXPECT_EQ(inner.at("nodes").at(0), a);
    EXPECT_EQ(inner.at("nodes").at(1), b);
    EXPECT_EQ(
        inner.at("nodes").at(2).dump(),
        R"({"name":"in_guides","params":{"name":"guides","type":"Guides"},"type":"Input","version":1})");
    EXPECT_EQ(
        inner.at("connections").dump(),
        R"([{"from":"a","input":"strands","to":"b"},{"from":"in_guides","input":"guides","to":"b"}])");
    // The outer links keep their far ends: g now feeds the compound's "guides", and z takes its
    // strands from the compound.
    EXPECT_EQ(
        graph.connectionsView().dump(),
        R"([{"from":"g","input":"guides","to":"compound"},{"from":"compound","input":"strands","to":"z"}])");
    EXPECT_EQ(graph.outputNode(), "z");
    EXPECT_EQ(graph.createdNames(), (Renames{{"a", "compound/a"}, {"b", "compound/b"}}));
    // The evaluation graph reads it.
    EXPECT_NO_THROW(parseGraphDocument(graph.text()));

    GraphJson taken = completedGraph(kGroupOfTwo);
    // With "compound" already in use, the default name gets a number.
    taken.renameNode("g", "compound");
    EXPECT_EQ(taken.collapseToCompound({"a", "b"}), "compound1");
    // A single node can be collapsed too, and a name that is given is used as it stands.
    EXPECT_EQ(taken.collapseToCompound({"z"}, "Whole"), "Whole");
}

TEST(CollapseToCompound, SharedSourcesShareAnInputAndOthersGetTheirOwn) {
    GraphJson graph = completedGraph(R"({"nodes": [{"name": "g", "type": "Guides"},
        {"name": "sp", "type": "Split"}, {"name": "b1", "type": "Interpolate"},
        {"name": "b2", "type": "Interpolate"}, {"name": "b3", "type": "Interpolate"},
        {"name": "m", "type": "Merge"}, {"name": "k", "type": "Clump"}],
        "connections": [{"from": "g", "to": "b1", "input": "guides"},
        {"from": "g", "to": "b2", "input": "guides"},
        {"from": "sp", "to": "b3", "input": "guides", "output": "guides"},
        {"from": "b1", "to": "m", "input": "strands"}, {"from": "b2", "to": "m", "input": "more"},
        {"from": "m", "to": "k", "input": "strands"}, {"from": "b3", "to": "k", "input": "centers"}]})");
    // g feeds both b1 and b2 but needs one input and one outer connection. The second output of sp
    // is another source, so it gets its own input, sp_guides. No output is set for the graph, and
    // k is the only selected node that feeds no other, so it becomes the inner output.
    EXPECT_EQ(graph.collapseToCompound({"b1", "b2", "b3", "m", "k"}), "compound");
    const json definition = definitionOf(graph, "compound");
    EXPECT_EQ(definition.at("inputs").dump(),
              R"([{"name":"guides","type":"Guides"},{"name":"sp_guides","type":"Guides"}])");
    EXPECT_EQ(definition.at("graph").at("output"), "k");
    EXPECT_EQ(graph.connectionsView().dump(),
              R"([{"from":"g","input":"guides","to":"compound"},)"
              R"({"from":"sp","input":"sp_guides","output":"guides","to":"compound"}])");
}

// Compound inputs never share a name, nor an Input node's name a selected node's.
TEST(CollapseToCompound, ClashingInputNamesAreNumbered) {
    struct Case {
        const char* graph;
        Names selection;
        const char* inputs;
    };
    // In the first case g1 has taken "guides", so the source of that name gets "guides1". In the
    // second, the input "strands" would need an Input node called in_strands, which is already a
    // selected Clump, so it becomes "strands1".
    const Case cases[] = {
        // A source named like the input the first source took.
        {R"({"nodes": [{"name": "g1", "type": "Guides"}, {"name": "guides", "type": "Guides"},
            {"name": "b1", "type": "Interpolate"}, {"name": "b2", "type": "Interpolate"},
            {"name": "m", "type": "Merge"}],
            "connections": [{"from": "g1", "to": "b1", "input": "guides"},
            {"from": "guides", "to": "b2", "input": "guides"},
            {"from": "b1", "to": "m", "input": "strands"}, {"from": "b2", "to": "m", "input": "more"}],
            "output": "m"})",
         {"b1", "b2", "m"},
         R"([{"name":"guides","type":"Guides"},{"name":"guides1","type":"Guides"}])"},
        // An input whose Input node would take a selected node's name.
        {R"({"nodes": [{"name": "s", "type": "Scatter"}, {"name": "in_strands", "type": "Clump"},
            {"name": "t", "type": "Clump"}],
            "connections": [{"from": "s", "to": "in_strands", "input": "strands"},
            {"from": "in_strands", "to": "t", "input": "strands"}], "output": "t"})",
         {"in_strands", "t"},
         R"([{"name":"strands1","type":"Strands"}])"},
    };
    for (const Case& c : cases) {
        GraphJson graph = completedGraph(c.graph);
        // A full copy, because collapsing changes the graph in place and the round trip needs the
        // original to compare with.
        const GraphJson before = graph;
        const std::string compound = graph.collapseToCompound(c.selection);
        const json definition = definitionOf(graph, compound);
        EXPECT_EQ(definition.at("inputs").dump(), c.inputs);
        // The inner graph reads, and expanding gives back every outside connection.
        EXPECT_NO_THROW(parseGraphDocument(definition.at("graph").dump())) << definition.dump();
        graph.expandCompound(compound);
        // Nodes without positions come out laid out: compare the rest.
        GraphJson original = before;
        // Laying out both graphs afresh takes differing positions out of the comparison.
        graph.tidyLayout();
        original.tidyLayout();
        EXPECT_EQ(writeGraphJson(parseGraphDocument(graph.text())),
                  writeGraphJson(parseGraphDocument(original.text())));
    }
}

TEST(CollapseToCompound, TheGraphOutputMovesToTheCompound) {
    GraphJson graph = completedGraph(kGroupOfTwo);
    EXPECT_EQ(graph.collapseToCompound({"b", "z"}), "compound");
    EXPECT_EQ(graph.outputNode(), "compound");
    EXPECT_EQ(definitionOf(graph, "compound").at("graph").at("output"), "z");

    // A selected node feeding the rest of the graph is the inner output, not the old output.
    GraphJson feeding = completedGraph(R"({"nodes": [{"name": "a", "type": "Scatter"},
        {"name": "o", "type": "Clump"}, {"name": "z", "type": "Clump"}],
        "connections": [{"from": "a", "to": "z", "input": "strands"}], "output": "o"})");
    // a feeds z outside the group, so it has to be the inner output even though o was the graph's
    // output. The graph's output still moves to the compound, which now gives a's result.
    feeding.collapseToCompound({"a", "o"});
    EXPECT_EQ(definitionOf(feeding, "compound").at("graph").at("output"), "a");
    EXPECT_EQ(feeding.outputNode(), "compound");

    // Two sinks are one output node too many, unless one of them is the graph's output.
    const char* const twoSinks = R"({"nodes": [{"name": "a", "type": "Scatter"},
        {"name": "b", "type": "Scatter"}], "output": "b"})";
    GraphJson sinks = completedGraph(twoSinks);
    // Neither node feeds anything, so the graph's output decides for b. The same pair without an
    // output is refused in the next test.
    sinks.collapseToCompound({"a", "b"});
    EXPECT_EQ(definitionOf(sinks, "compound").at("graph").at("output"), "b");
}

TEST(CollapseToCompound, RefusalsLeaveNoTrace) {
    struct Case {
        const char* graph;
        Names selection;
        const char* name;
        const char* message;
    };
    // s sends its first output to u and its second to t. Collapsing s and u leaves t outside, fed
    // by an output that a compound can't offer.
    const char* const split = R"({"nodes": [{"name": "s", "type": "Split"},
        {"name": "t", "type": "ToStrands"}, {"name": "u", "type": "Clump"}],
        "connections": [{"from": "s", "to": "u", "input": "strands"},
        {"from": "s", "to": "t", "input": "guides", "output": "guides"}]})";
    // A selection of unknown names only is treated like an empty one. The last case asks for the
    // name of z, a node that stays outside the group.
    const Case cases[] = {
        {kGroupOfTwo, {"ghost", "nobody"}, "", "nothing to collapse"},
        {kGroupOfTwo, {}, "", "nothing to collapse"},
        {R"({"nodes": [{"name": "a", "type": "Scatter"}, {"name": "b", "type": "Scatter"},
            {"name": "m", "type": "Merge"}], "connections": [{"from": "b", "to": "m", "input": "more"},
            {"from": "a", "to": "m", "input": "strands"}]})",
         {"a", "b"},
         "",
         "only one of the nodes may feed the rest of the graph (a, b do)"},
        {split,
         {"s", "u"},
         "",
         "s feeds the rest of the graph from its output 'guides': a group gives its node's first "
         "output only"},
        {R"({"nodes": [{"name": "a", "type": "Scatter"}, {"name": "b", "type": "Scatter"}]})",
         {"a", "b"},
         "",
         "the nodes need one output node"},
        {kGroupOfTwo, {"a", "b"}, "z", "a node named 'z' exists"},
    };
    for (const Case& c : cases) {
        GraphJson graph = completedGraph(c.graph);
        EXPECT_EQ(refusal(graph, [&](GraphJson& g) { g.collapseToCompound(c.selection, c.name); }),
                  c.message);
        // A refused collapse mustn't report renames either, or a caller would follow nodes that
        // never moved.
        EXPECT_TRUE(graph.createdNames().empty());
    }
}

} // namespace
} // namespace velloran
