/*
 * Checks how graphMeshPrototypes turns the text of a graph into the list of mesh names that its
 * Instance and Scales nodes ask for. One test compares whole lists for small texts, the other
 * feeds it JSON nested 100000 levels deep. Text that does not parse gives an empty list, not an
 * exception.
 */
#include "graph/graphMeshPrototypes.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(graphMeshPrototypes, CollectsTheMeshNamesOfInstanceAndScalesNodesAnywhere) {
    // Whole lists are compared, so order counts: upper case sorts before lower, and "plate Bead"
    // with "bead\tVelloran:scale" gives Bead, Velloran:scale, bead, plate. The built-in
    // velloran:scale is left out only in that exact case.
    const struct {
        const char* what;
        std::string text;
        // A prototype of blanks alone is kept whole, so three spaces come back as one name.
        std::vector<std::string> names;
    } cases[] = {
        {"empty text", "", {}},
        {"not JSON", "{\"nodes\": [", {}},
        {"leaf twice and a built-in",
         R"({"nodes": [{"type": "Instance", "params": {"prototype": "leaf, velloran:scale leaf"}}]})",
         {"leaf"}},
        {"a numeric prototype",
         R"({"nodes": [{"type": "Scales", "params": {"prototype": 3}}]})",
         {}},
        {"other node types and kinds",
         R"({"nodes": [{"type": "Noise", "params": {"prototype": "rock"}},
                       {"type": "Instance", "params": ["prototype", "x"]},
                       {"type": 5, "params": {"prototype": "y"}}]})",
         {}},
        {"nested in a compound, sorted by bytes",
         R"({"nodes": [{"type": "Compound", "graph": {"nodes": [
              {"type": "Scales", "params": {"prototype": "plate Bead"}},
              {"type": "Instance", "params": {"prototype": "bead\tVelloran:scale"}}]}}]})",
         {"Bead", "Velloran:scale", "bead", "plate"}},
        {"only blanks", R"([{"type": "Instance", "params": {"prototype": "   "}}])", {"   "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(graphMeshPrototypes(c.text), c.names) << c.what;
}

TEST(graphMeshPrototypes, DeeplyNestedArraysDoNotOverflowTheStack) {
    const std::size_t depth = 100000;
    std::string text(depth, '[');
    text += std::string(depth, ']');
    EXPECT_TRUE(graphMeshPrototypes(text).empty());
    // The innermost object sits under no "nodes" key, so the walk must survive the depth and still
    // recognise the node by its type.
    std::string objects;
    for (std::size_t i = 0; i < depth; ++i)
        objects += "{\"a\":";
    objects += R"({"type": "Instance", "params": {"prototype": "deep"}})";
    objects += std::string(depth, '}');
    EXPECT_EQ(graphMeshPrototypes(objects), std::vector<std::string>{"deep"});
}

} // namespace
} // namespace velloran
