/*
 * Checks the renaming of a scalp map inside the JSON text of a graph. Which parameter counts as a
 * reference depends on the node type, and the search goes down into compound definitions to a
 * fixed depth. When nothing is renamed, the input text must come back character for character.
 */
#include "fields/renameMapInGraph.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace velloran {
namespace {

using nlohmann::json;

json renamed(const json& graph, const std::string& oldName, const std::string& newName,
             bool expectChange = true) {
    // Starts as the opposite of what is expected, so the call has to write the flag in both cases.
    bool changed = !expectChange;
    const std::string text = renameMapInGraph(graph.dump(), oldName, newName, &changed);
    EXPECT_EQ(changed, expectChange) << graph.dump();
    return json::parse(text);
}

json graphOf(json node) { return json{{"nodes", json::array({std::move(node)})}}; }

TEST(RenameMapInGraph, RenamesEveryKindOfReference) {
    struct Case {
        json node;
        json params; // after renaming "old" to "new"
    };
    // In the amount object only colorSet and guide name a scalp map. The texture entry keeps "old"
    // although the text matches.
    const Case cases[] = {
        {{{"type", "Map"}, {"params", {{"name", "old"}}}}, {{"name", "new"}}},
        {{{"type", "HairColor"}, {"params", {{"map", "old"}}}}, {{"map", "new"}}},
        {{{"type", "Interpolate"}, {"params", {{"regionMap", "old"}}}}, {{"regionMap", "new"}}},
        {{{"type", "Clump"}, {"params", {{"amount", {{"colorSet", "old"}, {"texture", "old"}}}}}},
         {{"amount", {{"colorSet", "new"}, {"texture", "old"}}}}},
        {{{"type", "Noise"}, {"params", {{"amount", {{"guide", "old"}}}}}},
         {{"amount", {{"guide", "new"}}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renamed(graphOf(c.node), "old", "new")["nodes"][0]["params"], c.params)
            << c.node.dump();
}

TEST(RenameMapInGraph, LeavesOtherTextsAlone) {
    // The same parameter names on the wrong node type do not count, and array entries that are not
    // objects are skipped. The Map node without parameters stands for "mask", not "old".
    const json untouched[] = {
        graphOf({{"type", "Noise"}, {"params", {{"map", "old"}}}}),
        graphOf({{"type", "HairColor"}, {"params", {{"regionMap", "old"}}}}),
        graphOf({{"type", "Map"}, {"params", {{"name", "other"}}}}),
        graphOf({{"type", "Map"}}),
        json{{"nodes", json::array({1, "x"})}},
    };
    for (const json& graph : untouched) {
        bool changed = true;
        // Dumped with an indent, so a text that was parsed and written again would differ from the
        // input.
        const std::string text = graph.dump(2);
        EXPECT_EQ(renameMapInGraph(text, "old", "new", &changed), text);
        EXPECT_FALSE(changed);
    }
    bool changed = true;
    // Text that does not parse is handed back without an exception.
    EXPECT_EQ(renameMapInGraph("{not json", "old", "new", &changed), "{not json");
    EXPECT_FALSE(changed);
    const std::string same = graphOf({{"type", "Map"}, {"params", {{"name", "old"}}}}).dump(1);
    // The name does occur here, but renaming it to itself is no change.
    EXPECT_EQ(renameMapInGraph(same, "old", "old", &changed), same);
    EXPECT_FALSE(changed);
}

TEST(RenameMapInGraph, TheDefaultMaskOfAMapNode) {
    // A Map node without a name refers to "mask". Renaming that map must therefore write the name
    // out, and create the params object when there is none, or the node would go on reading
    // "mask".
    EXPECT_EQ(renamed(graphOf({{"type", "Map"}, {"params", json::object()}}), "mask",
                      "hair")["nodes"][0]["params"],
              json({{"name", "hair"}}));
    EXPECT_EQ(renamed(graphOf({{"type", "Map"}}), "mask", "hair")["nodes"][0]["params"],
              json({{"name", "hair"}}));
}

// A Map node naming "old" inside `levels` nested Compound definitions.
json nestedCompounds(int levels) {
    json graph = graphOf({{"type", "Map"}, {"params", {{"name", "old"}}}});
    // Each pass wraps the graph once more, so zero levels would leave the Map node at the top.
    for (int i = 0; i < levels; ++i)
        graph = graphOf({{"type", "Compound"}, {"params", {{"definition", {{"graph", graph}}}}}});
    return graph;
}

std::string innermostName(json graph) {
    // The assignment takes its right side by value, so the inner graph is copied before the outer
    // one that holds it is replaced.
    while (graph["nodes"][0]["type"] == "Compound")
        graph = graph["nodes"][0]["params"]["definition"]["graph"];
    return graph["nodes"][0]["params"]["name"];
}

TEST(RenameMapInGraph, SearchesCompoundsSixteenDeep) {
    EXPECT_EQ(innermostName(renamed(nestedCompounds(1), "old", "new")), "new");
    EXPECT_EQ(innermostName(renamed(nestedCompounds(16), "old", "new")), "new");
    // With 17 levels the Map node lies one too deep: it keeps its name and the change flag is
    // false.
    EXPECT_EQ(innermostName(renamed(nestedCompounds(17), "old", "new", false)), "old");
}

} // namespace
} // namespace velloran
