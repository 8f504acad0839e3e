#include "graph/GraphJson.h"

#include "GraphTestOperators.h"
#include "graph/channelFlow.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using nlohmann::json;

// A graph whose nodes carry the given names (a Clump each).
GraphJson graphNamed(const std::vector<std::string>& names) {
    json nodes = json::array();
    for (const std::string& name : names)
        nodes.push_back(json{{"name", name}, {"type", "Clump"}});
    return parseGraphJson(json{{"nodes", nodes}}.dump());
}

TEST(GraphJson, BlankTextIsTheEmptyObjectAndOtherValuesFail) {
    for (const char* text : {"", "  \t\r\n"})
        EXPECT_EQ(parseGraphJson(text).text(), "{}");
    for (const char* text : {"[]", "42", R"("graph")", "{", "null"})
        EXPECT_EQ(thrownMessage([&] { parseGraphJson(text); }), "the graph is not a JSON object")
            << text;
}

TEST(GraphJson, TextIsCompactWithMembersInKeyOrder) {
    GraphJson graph = parseGraphJson(
        "{\"version\": 1, \"output\": \"a\", \"nodes\": [{\"type\": \"Clump\", \"name\": "
        "\"h\xC3\xA4r\"}], \"connections\": []}");
    EXPECT_EQ(graph.text(), "{\"connections\":[],\"nodes\":[{\"name\":\"h\xC3\xA4r\",\"type\":"
                            "\"Clump\"}],\"output\":\"a\",\"version\":1}");
    EXPECT_TRUE(graph.createdNames().empty());
    EXPECT_EQ(graph.outputNode(), "a");
    EXPECT_EQ(parseGraphJson("{}").outputNode(), "");
    EXPECT_EQ(GraphJson().outputNode(), "");
    EXPECT_TRUE(GraphJson().document().is_null());
}

TEST(GraphJson, LibraryReferencesAreExpandedOnReading) {
    GraphJson graph = parseGraphJson(R"({"nodes": [
        {"name": "a", "type": "node:ghost.none", "params": {"amount": 2}},
        {"name": "b", "type": "node:ghost.none", "params": 7},
        {"name": "c", "type": "Node:x"}, {"name": "d", "type": "node"}, 5]})");
    const json& a = graph.findNode("a");
    EXPECT_EQ(a.at("type"), "Compound");
    EXPECT_EQ(a.at("params").at("amount"), 2);
    EXPECT_EQ(a.at("params").at("definition").at("id"), "ghost.none");
    EXPECT_EQ(
        graph.findNode("b").at("params").dump(),
        R"({"definition":{"id":"ghost.none","inputs":[{"name":"strands","type":"Strands"}],"vlnode":1}})");
    EXPECT_EQ(graph.nodeType("c"), "Node:x");
    EXPECT_EQ(graph.nodeType("d"), "node");
    EXPECT_EQ(graph.nodesView().at(4), 5);
}

TEST(GraphJson, NodesOfAnotherKindReadAsNone) {
    for (const char* text : {R"({"nodes": {"a": {"name": "a"}}})", R"({"nodes": 3})"}) {
        GraphJson graph = parseGraphJson(text);
        EXPECT_TRUE(graph.nodeNames().empty()) << text;
        EXPECT_TRUE(graph.nodesView().empty());
        EXPECT_FALSE(graph.hasNode("a"));
        EXPECT_EQ(graph.document().at("nodes").is_array(), false);
        graph.nodes().push_back(json{{"name", "n"}});
        EXPECT_EQ(graph.document().at("nodes").dump(), R"([{"name":"n"}])");
    }
    GraphJson empty;
    EXPECT_TRUE(empty.nodesView().empty());
    empty.nodes().push_back(json{{"name", "n"}});
    EXPECT_EQ(empty.text(), R"({"nodes":[{"name":"n"}]})");
}

TEST(GraphJson, LookupsTakeTheFirstNodeOfAName) {
    GraphJson graph = parseGraphJson(R"({"nodes": [
        {"name": "a", "type": "Clump", "version": 3}, {"name": "a", "type": "Noise"},
        {"type": "Noise"}, "x", {"name": "b", "type": "Ghost"}, {"name": "c", "type": "Noise"}]})");
    EXPECT_EQ(graph.nodeNames(), (std::vector<std::string>{"a", "a", "", "b", "c"}));
    EXPECT_EQ(graph.nodeType("a"), "Clump");
    EXPECT_EQ(graph.nodeVersion("a"), 3);
    EXPECT_EQ(graph.nodeVersion("c"), 1);
    EXPECT_TRUE(graph.hasNode(""));
    EXPECT_EQ(graph.nodeType(""), "Noise");
    graph.findNode("a")["params"] = json{{"amount", 0.5}};
    EXPECT_EQ(graph.nodesView().at(0).at("params").at("amount"), 0.5);
    EXPECT_FALSE(graph.nodesView().at(1).contains("params"));

    EXPECT_EQ(thrownMessage([&] { graph.findNode("clump1"); }), "no node named 'clump1'");
    EXPECT_EQ(thrownMessage([&] { graph.nodeType("z"); }), "no node named 'z'");
    EXPECT_EQ(thrownMessage([&] { graph.nodeVersion("z"); }), "no node named 'z'");
    EXPECT_EQ(thrownMessage([&] { graph.nodeVersion("b"); }), "unknown operator type 'Ghost'");

    GraphJson numbered = parseGraphJson(R"({"nodes": [{"name": 5}]})");
    EXPECT_THROW(numbered.hasNode("a"), json::exception);
}

TEST(GraphJson, UniqueNamesLowerTheFirstLetterAndCountUp) {
    struct Case {
        std::vector<std::string> taken;
        std::string base;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "Scatter", "scatter"},
        {{"scatter"}, "Scatter", "scatter1"},
        {{"scatter2"}, "scatter2", "scatter21"},
        {{"clump", "clump1"}, "Clump", "clump2"},
        {{"clump", "clump2"}, "Clump", "clump1"},
        {{}, "", ""},
        {{"", "1"}, "", "2"},
        {{}, "HairColor", "hairColor"},
        {{}, "ABC", "aBC"},
        {{}, "\xC3\x84rger", "\xC3\x84rger"},
        {{}, "_x", "_x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graphNamed(c.taken).uniqueName(c.base), c.expected) << c.base;
}

TEST(GraphJson, CopiesAreDeep) {
    GraphJson original = graphNamed({"a"});
    original.createdNames().emplace_back("x", "y");
    GraphJson copy = original;
    copy.findNode("a")["type"] = "Noise";
    copy.createdNames().clear();
    EXPECT_EQ(original.nodeType("a"), "Clump");
    EXPECT_EQ(original.createdNames().size(), 1u);
    GraphJson assigned;
    assigned = original;
    EXPECT_EQ(assigned.text(), original.text());
    GraphJson moved = std::move(assigned);
    EXPECT_EQ(moved.nodeType("a"), "Clump");
}

TEST(GraphJson, FlowReportIsTheReportOfItsText) {
    const GraphJson graph = parseGraphJson(R"({"output": "c", "nodes": [
        {"name": "g", "type": "Guides"}, {"name": "c", "type": "Clump"}],
        "connections": [{"from": "g", "to": "c", "input": "strands"}]})");
    EXPECT_EQ(graph.flowReport({"clumpId"}), channelFlowReport(graph.text(), {"clumpId"}));
    EXPECT_NE(graph.flowReport({"clumpId"}).find(R"("incoming":[{"name":"clumpId","node":"g"}])"),
              std::string::npos);
}

} // namespace
} // namespace velloran
