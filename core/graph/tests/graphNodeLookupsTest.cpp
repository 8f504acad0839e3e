/*
 * Pins down two lookups on a parsed graph: findGraphNode returns a pointer to a node by its name,
 * feedingNode the name of the node connected to an input. Both take the first match in array order
 * and pass over elements that are not objects. Without a match, or without a usable list, the
 * answers are null and the empty string.
 */
#include "graph/graphNodeLookups.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;

TEST(GraphNodeLookups, FindsTheFirstNodeObjectOfTheName) {
    const Json graph = Json::parse(
        R"({"nodes":[7,{"type":"Noise"},{"name":"a","type":"Clump"},{"name":"a","type":"Curl"}]})");
    const Json* a = findGraphNode(graph, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->at("type"), "Clump");
    // The result points into the given document, not at a copy, so it is valid only while that
    // document lives.
    EXPECT_EQ(a, &graph.at("nodes").at(2));
    // A node without "name" reads as the empty name.
    ASSERT_NE(findGraphNode(graph, ""), nullptr);
    EXPECT_EQ(findGraphNode(graph, "")->at("type"), "Noise");
    EXPECT_EQ(findGraphNode(graph, "b"), nullptr);
    for (const char* text : {"[]", "{}", R"({"nodes":{}})", "null"})
        EXPECT_EQ(findGraphNode(Json::parse(text), "a"), nullptr) << text;
}

TEST(GraphNodeLookups, FeedingNodeIsTheFirstConnectionIntoTheInput) {
    const Json graph = Json::parse(R"({"connections":[
        "x",
        {"from":"s","to":"b"},
        {"from":"p","to":"b","input":"strands"},
        {"from":"q","to":"b","input":"strands"},
        {"from":"r","to":"c","input":"guides"}]})");
    // Both p and q feed this input; p comes first in the array and wins.
    EXPECT_EQ(feedingNode(graph, "b", "strands"), "p");
    EXPECT_EQ(feedingNode(graph, "c", "guides"), "r");
    EXPECT_EQ(feedingNode(graph, "c", "strands"), "");
    // Only a connection without "input" matches the empty input name.
    EXPECT_EQ(feedingNode(graph, "b", ""), "s");
    EXPECT_EQ(feedingNode(Json::parse("[]"), "b", "strands"), "");
}

} // namespace
} // namespace velloran
