/*
 * Checks four helpers behind the notes shown for a node: joining a note with a resolution text,
 * finding a node's last message, reading the resolution note from graph JSON and choosing a wrap
 * width. They are called directly, without a panel.
 */
#include "app/panels/nodeNoteText.h"
#include "app/panels/messageWrapWidth.h"
#include "app/panels/resolutionNoteOf.h"
#include "graph/readGraphJson.h"
#include "panelFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(nodeNoteText, JoinsTheNoteAndTheResolutionOnTwoLines) {
    EXPECT_EQ(nodeNoteText("note", "text"), "note\nⓘ text");
    EXPECT_EQ(nodeNoteText("", "text"), "text");
    EXPECT_EQ(nodeNoteText("note", ""), "note");
    EXPECT_EQ(nodeNoteText("", ""), "");
}

TEST(lastTextForNode, TakesTheLastPairOfTheNode) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"a", "first"}, {"b", "other"}, {"a", "second"}};
    EXPECT_EQ(lastTextForNode(pairs, "a"), "second");
    EXPECT_EQ(lastTextForNode(pairs, "b"), "other");
    EXPECT_EQ(lastTextForNode(pairs, "c"), "");
}

TEST(resolutionNoteOf, IsTheGraphsNoteForAScatterAndEmptyOtherwise) {
    // The fixture graph has nodes of type "P", so the probes must be registered before it is
    // parsed.
    paneltest::registerProbes();
    const std::string text = paneltest::fixtureGraphText();
    const GraphDocument parsed = parseGraphDocument(text);
    // Computed from the parsed graph, so the test does not depend on the wording. The assertion
    // after it keeps two empty texts from counting as a match.
    const std::string expected = parsed.graph.resolutionNote(parsed.nodeId("Scatter1"), true);
    ASSERT_FALSE(expected.empty());
    nlohmann::json graph = nlohmann::json::parse(text);
    EXPECT_EQ(resolutionNoteOf(graph, "Scatter1"), expected);
    EXPECT_EQ(resolutionNoteOf(graph, "P1"), "") << "not a Scatter or Resample";
    EXPECT_EQ(resolutionNoteOf(graph, "Nope"), "");
    EXPECT_EQ(resolutionNoteOf(nlohmann::json::object(), "Scatter1"), "");
    EXPECT_EQ(resolutionNoteOf(nlohmann::json::array(), "Scatter1"), "");
    // No node is called "Gone", so the build fails and the helper answers with an empty text
    // instead of throwing.
    graph["connections"].push_back({{"from", "Gone"}, {"to", "Scatter1"}, {"input", "scalp"}});
    EXPECT_EQ(resolutionNoteOf(graph, "Scatter1"), "") << "a graph that cannot be built";
}

TEST(messageWrapWidth, FollowsThePanelBetween212And432) {
    // From 212 to 432, both included, the wrap is the width less 12, as 340 gives 328. Outside
    // that range it is 300, even for a width of 0.
    const std::pair<int, int> cases[] = {{500, 300}, {400, 388}, {432, 420}, {433, 300},
                                         {212, 200}, {211, 300}, {340, 328}, {0, 300}};
    for (const auto& [width, wrap] : cases)
        EXPECT_EQ(messageWrapWidth(width), wrap) << width;
}

} // namespace
} // namespace velloran::app
