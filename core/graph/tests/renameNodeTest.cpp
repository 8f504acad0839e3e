/*
 * Checks the edits on GraphJson that remove nodes, rename them and choose the output. Each test
 * parses a small graph, applies edits and compares the full text, so a member that should not have
 * changed is checked too. Renames are also logged in createdNames, in the order they happen.
 * Refused edits are caught through refusal, which gives the message.
 */
#include "GraphTestOperators.h"
#include "graph/GraphJson.h"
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

// b is fed by a and feeds c twice; d stands apart.
GraphJson chain() {
    // The nodes have no type, as these edits go by names and connections alone. The node b is the
    // output and is used at both ends of connections, so editing it touches every kind of
    // reference.
    return parseGraphJson(R"({"nodes": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}],
        "connections": [{"from": "a", "to": "b", "input": "in"},
        {"from": "d", "to": "c", "input": "x"}, {"from": "b", "to": "c", "input": "y"},
        {"from": "b", "to": "c", "input": "z", "output": "m"}, {"from": "a", "to": "d", "input": "in"}],
        "output": "b"})");
}

TEST(RenameNode, RemovingDropsTheNodeAndEverythingPointingAtIt) {
    GraphJson graph = chain();
    // Three of the five connections touch b and go with it. So does the "output" member, since b
    // was the output.
    graph.removeNode("b");
    EXPECT_EQ(
        graph.text(),
        R"({"connections":[{"from":"d","input":"x","to":"c"},{"from":"a","input":"in","to":"d"}],)"
        R"("nodes":[{"name":"a"},{"name":"c"},{"name":"d"}]})");
    graph.removeNode("d");
    EXPECT_EQ(graph.text(), R"({"connections":[],"nodes":[{"name":"a"},{"name":"c"}]})");
    EXPECT_TRUE(graph.createdNames().empty());
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.removeNode("b"); }), "no node named 'b'");

    // A graph without connections gets an empty list when written, and the entry 3, which is no
    // node object, is left in place.
    GraphJson unconnected = parseGraphJson(R"({"nodes": [{"name": "a"}, 3, {"name": "b"}]})");
    unconnected.removeNode("a");
    EXPECT_EQ(unconnected.text(), R"({"connections":[],"nodes":[3,{"name":"b"}]})");
}

TEST(RenameNode, RenamingFollowsEveryEndAndTheOutput) {
    GraphJson graph = chain();
    graph.renameNode("b", "Bee two");
    EXPECT_EQ(
        graph.text(),
        R"({"connections":[{"from":"a","input":"in","to":"Bee two"},{"from":"d","input":"x","to":"c"},)"
        R"({"from":"Bee two","input":"y","to":"c"},{"from":"Bee two","input":"z","output":"m","to":"c"},)"
        R"({"from":"a","input":"in","to":"d"}],)"
        R"("nodes":[{"name":"a"},{"name":"Bee two"},{"name":"c"},{"name":"d"}],"output":"Bee two"})");
    EXPECT_EQ(graph.createdNames(), (Renames{{"b", "Bee two"}}));
    graph.renameNode("Bee two", "b");
    EXPECT_EQ(graph.text(), chain().text());
    // Renaming back restores the text but does not cancel the log: both steps stay, oldest first.
    EXPECT_EQ(graph.createdNames(), (Renames{{"b", "Bee two"}, {"Bee two", "b"}}));

    graph.renameNode("b", "b");
    EXPECT_EQ(graph.text(), chain().text());
    EXPECT_EQ(graph.createdNames().size(), 2u) << "renaming to its own name records nothing";

    GraphJson bare = parseGraphJson(R"({"nodes": [{"name": "a"}]})");
    bare.renameNode("a", "z");
    EXPECT_EQ(bare.text(), R"({"connections":[],"nodes":[{"name":"z"}]})");
}

TEST(RenameNode, RefusalsChangeNothing) {
    struct Case {
        const char* oldName;
        const char* newName;
        const char* message;
    };
    // The first row breaks two rules, an unknown old name and an empty new one, and shows that the
    // old name is checked first.
    const Case cases[] = {{"x", "", "no node named 'x'"},
                          {"a", "", "a node needs a name"},
                          {"a", "b", "a node named 'b' exists"}};
    for (const Case& c : cases) {
        // A fresh graph for each row, so the empty log below can be put down to that row alone.
        GraphJson graph = chain();
        EXPECT_EQ(refusal(graph, [&](GraphJson& g) { g.renameNode(c.oldName, c.newName); }),
                  c.message);
        EXPECT_TRUE(graph.createdNames().empty());
    }
}

TEST(RenameNode, TheOutputIsAnyExistingNode) {
    GraphJson graph = chain();
    graph.setOutput("d");
    EXPECT_EQ(graph.outputNode(), "d");
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.setOutput("q"); }), "no node named 'q'");
    // noteRename logs a pair without looking for the names in the graph: neither p nor q is a node
    // here. A pair of equal names is left out.
    graph.noteRename("p", "p");
    EXPECT_TRUE(graph.createdNames().empty());
    graph.noteRename("p", "q");
    EXPECT_EQ(graph.createdNames(), (Renames{{"p", "q"}}));
}

} // namespace
} // namespace velloran
