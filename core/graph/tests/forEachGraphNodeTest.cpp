/*
 * Checks the walk over the nodes of a JSON graph, which visits a compound first, then the nodes of
 * its definition, then its next sibling. The visit gets each node by reference and may change it.
 * Entries that are not objects are skipped, and definitions nested too deeply are not entered.
 */
#include "graph/forEachGraphNode.h"

#include "UnitProbeOperators.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> visitedNames(Json& graph) {
    std::vector<std::string> names;
    forEachGraphNode(graph, [&](Json& node) { names.push_back(node.value("name", "?")); });
    return names;
}

TEST(ForEachGraphNode, VisitsACompoundBeforeItsDefinition) {
    const Json inner = {{"name", "b"}, {"type", "Noise"}};
    // The bare number 5 must be passed over: it has no name to read and leaves no entry in the
    // list.
    Json graph = unitprobe::graphOf(
        Json::array({Json{{"name", "a"}}, 5, unitprobe::compoundAround("c", inner, "b.x"),
                     Json{{"name", "d"}}}));
    EXPECT_EQ(visitedNames(graph), (std::vector<std::string>{"a", "c", "b", "d"}));
    // The visit may change the nodes.
    forEachGraphNode(graph, [](Json& node) { node["seen"] = true; });
    EXPECT_EQ(graph.at("nodes")
                  .at(2)
                  .at("params")
                  .at("definition")
                  .at("graph")
                  .at("nodes")
                  .at(0)
                  .at("seen"),
              true);
    // An array, a "nodes" that is an object, and a missing "nodes" all count as a graph without
    // nodes.
    for (const char* text : {"[]", R"({"nodes":{}})", "{}"}) {
        Json other = Json::parse(text);
        EXPECT_TRUE(visitedNames(other).empty()) << text;
    }
}

TEST(ForEachGraphNode, EntersDefinitionsDownToDepth17) {
    const Json probe = {{"name", "probe"}, {"type", "UnitProbe"}};
    // At depth 17 the walk meets 17 compounds and then the probe, 18 names in all. At depth 18 it
    // meets 18 compounds, ends at the innermost one, c1, and does not enter it, so the count is
    // again 18 but the probe is missing.
    for (const int depth : {17, 18}) {
        Json graph = unitprobe::graphOf(Json::array({unitprobe::nestedProbe(probe, depth, "x")}));
        const std::vector<std::string> names = visitedNames(graph);
        EXPECT_EQ(names.size(), 18u) << depth;
        EXPECT_EQ(names.back(), depth == 17 ? "probe" : "c1") << depth;
    }
}

} // namespace
} // namespace velloran
