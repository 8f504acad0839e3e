/*
 * Edits groom graphs through the document's Cards node operations, addCardsNode and
 * applyCardPreset, and checks the graph, the connections and the undo steps that result. The
 * helpers build the graphs as JSON, and documentOfGraph opens them over a square scalp. Adding a
 * node and wiring it are two changes that must appear as one undo step, even where the wiring is
 * refused or older steps are dropped for memory. The document's graphJson and the session's graph
 * have to agree after the edit, after undo and after redo.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "exportGroom.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran::app::documenttest {
namespace {

using nlohmann::json;
using ::testing::Contains;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

// The input names the socket on the receiving node; the sending side has no socket name, which is
// the empty second field in the NodeConnection values below.
json graphConnection(const std::string& from, const std::string& to, const std::string& input) {
    return {{"from", from}, {"to", to}, {"input", input}};
}

// Takes the node by value, so the caller's JSON stays without a position unless the result is
// assigned back.
json atPosition(json node, double x, double y) {
    node["ui"] = {{"x", x}, {"y", y}};
    return node;
}

// Scalp, guides, scatter and interpolate as the default graph wires them.
json interpolateGraph() {
    // The order matters to a later test, which removes connection 1 (scatter to interpolate) and
    // places node 3 (interpolate) by index.
    return {{"version", 1},
            {"nodes",
             {{{"name", "scalp"}, {"type", "Scalp"}},
              {{"name", "guides"}, {"type", "Guides"}},
              {{"name", "scatter"}, {"type", "Scatter"}},
              {{"name", "interpolate"}, {"type", "Interpolate"}}}},
            {"connections",
             {graphConnection("scalp", "scatter", "scalp"),
              graphConnection("scatter", "interpolate", "strands"),
              graphConnection("guides", "interpolate", "guides"),
              graphConnection("scalp", "interpolate", "scalp")}}};
}

// The interpolated strands into the Output node "output" at (400, 100).
json outputGraph() {
    json graph = interpolateGraph();
    graph["nodes"].push_back(atPosition({{"name", "output"}, {"type", "Output"}}, 400, 100));
    graph["connections"].push_back(graphConnection("interpolate", "output", "strands"));
    graph["output"] = "output";
    return graph;
}

std::unique_ptr<GroomDocument> documentOfGraph(const json& graph) {
    GroomFile file;
    file.scalp = squareScalp();
    file.graph = graph.dump();
    return documentOf(std::move(file));
}

TEST(GroomDocumentCardsNode, GoesBetweenTheOutputAndItsStrandsAsOneStep) {
    std::unique_ptr<GroomDocument> document = documentOfGraph(outputGraph());
    const json before = document->graphJson;
    // Steps are counted relative to this value, so the test does not depend on what opening a
    // document records.
    const std::size_t steps = document->undoSteps().size();

    std::string name;
    ASSERT_EQ(document->addCardsNode(&name), "");
    EXPECT_EQ(name, "cards");
    EXPECT_EQ(document->cardsNodes(), std::vector<std::string>{"cards"});
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(document->nodePosition(name, &x, &y));
    // The new node stands 220 to the left of the output at the same height: 400 - 220 = 180.
    EXPECT_EQ(x, 180.0f);
    EXPECT_EQ(y, 100.0f);
    const std::vector<NodeConnection> wires = document->connections();
    EXPECT_THAT(wires, Contains(NodeConnection{"interpolate", "", "cards", "strands"}));
    EXPECT_THAT(wires, Contains(NodeConnection{"cards", "", "output", "strands"}));
    // The direct connection must be gone, or the output would be fed on strands both past the
    // cards and through them.
    EXPECT_THAT(wires, Not(Contains(NodeConnection{"interpolate", "", "output", "strands"})));
    ASSERT_EQ(document->undoSteps().size(), steps + 1);
    EXPECT_EQ(document->undoSteps().back().label, "add cards");
    EXPECT_EQ(document->undoPosition(), steps + 1);
    const json after = document->graphJson;
    // The session keeps its own graph text, so it is compared here and again after undo and redo;
    // an edit that reached just the document would show up.
    EXPECT_EQ(json::parse(sessionGraph(*document)), after);

    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->graphJson, before);
    EXPECT_EQ(json::parse(sessionGraph(*document)), before);
    ASSERT_EQ(document->redo(), "");
    EXPECT_EQ(document->graphJson, after);
    EXPECT_EQ(json::parse(sessionGraph(*document)), after);
}

TEST(GroomDocumentCardsNode, StaysOneStepUnderAnUndoBoundOfOneStep) {
    std::unique_ptr<GroomDocument> document = documentOfGraph(outputGraph());
    // Gives the history an older step, which the tight limit then has to drop.
    ASSERT_EQ(document->renameNode("interpolate", "strands"), "");
    const json before = document->graphJson;
    // Only the newest step fits: the node's own step must survive its wiring's push.
    document->setUndoMemoryLimit(1);
    ASSERT_EQ(document->addCardsNode(), "");
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(document->undoText(), "Undo add cards");
    // Were the wiring a step of its own, the node's step would have been dropped and this undo
    // would leave an unconnected Cards node behind.
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->graphJson, before);
}

TEST(GroomDocumentCardsNode, StaysUnconnectedBesideAnOutputNotFedOnStrands) {
    // The graph's output is interpolate, fed on "guides" and "scalp" but not on "strands".
    json placed = interpolateGraph();
    placed["connections"].erase(1); // scatter -> interpolate.strands
    placed["output"] = "interpolate";
    // Copied before the position is set, so the two graphs differ in nothing but the output's
    // place.
    json unplaced = placed;
    placed["nodes"][3] = atPosition(placed["nodes"][3], 400, 100);
    struct Case {
        const char* name;
        json graph;
        float x, y;
    };
    // Without a position the output counts as standing at (0, 0), so the node goes to (-220, 0).
    const Case cases[] = {{"output at (400, 100)", placed, 180.0f, 100.0f},
                          {"output without a position", unplaced, -220.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GroomDocument> document = documentOfGraph(c.graph);
        const std::vector<NodeConnection> wiresBefore = document->connections();
        const std::size_t steps = document->undoSteps().size();
        std::string name;
        ASSERT_EQ(document->addCardsNode(&name), "");
        EXPECT_EQ(name, "cards");
        // Starts at a value neither case expects, so a nodePosition that returned true without
        // writing would be caught.
        float x = 1.0f;
        float y = 1.0f;
        ASSERT_TRUE(document->nodePosition(name, &x, &y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        // Compared without regard to order: nothing may be added or removed, yet the listing may
        // arrange the connections differently.
        EXPECT_THAT(document->connections(), UnorderedElementsAreArray(wiresBefore));
        EXPECT_EQ(document->undoSteps().size(), steps + 1);
    }
}

TEST(GroomDocumentCardsNode, ARefusedWiringLeavesTheNodeUnconnectedAsItsOwnStep) {
    // Guides feed the output's "strands" (a Curves input), which a Cards node cannot take.
    json graph = interpolateGraph();
    graph["nodes"].push_back(atPosition({{"name", "length"}, {"type", "Length"}}, 400, 100));
    graph["connections"].push_back(graphConnection("guides", "length", "strands"));
    graph["output"] = "length";
    std::unique_ptr<GroomDocument> document = documentOfGraph(graph);
    const std::vector<NodeConnection> wiresBefore = document->connections();
    const std::size_t steps = document->undoSteps().size();
    std::string name;
    // A non-empty text reports the refused wiring, not a refused node: the node has been added and
    // its name handed back, so callers must not take the error to mean that nothing changed.
    EXPECT_NE(document->addCardsNode(&name), "");
    EXPECT_EQ(name, "cards");
    EXPECT_EQ(document->cardsNodes(), std::vector<std::string>{"cards"});
    // The guides still feed the output, so the attempt to go between them must not have removed
    // the old connection.
    EXPECT_THAT(document->connections(), UnorderedElementsAreArray(wiresBefore));
    ASSERT_EQ(document->undoSteps().size(), steps + 1);
    EXPECT_EQ(document->undoSteps().back().label, "add cards");
}

TEST(GroomDocumentCardsNode, APresetWritesTheEntriesOfWhatTheNodeCards) {
    // The hero preset's values, each of its kind: integers stay integers, numbers floating.
    const json hair = {{"widthScale", 1.0},   {"cardsPerClump", 6}, {"layers", 2},
                       {"flyawayCards", 200}, {"ruffle", 0.3},      {"segments", 10},
                       {"widthSegments", 3},  {"curvature", 0.35},  {"variations", 32},
                       {"atlasSize", 4096},   {"maxCards", 833}};
    const json feathers = {{"featherSegments", 6},    {"featherSpine", true},
                           {"featherMinLength", 0.0}, {"variations", 24},
                           {"atlasSize", 4096},       {"maxCards", 1250}};
    // Values of the other kind of cards, which the preset must leave.
    const json hairKept = {{"cardsPerClump", 3}, {"segments", 4}, {"ruffle", 0.75}};
    const json feathersKept = {{"featherSegments", 2}, {"featherMinLength", 0.5}};
    struct Case {
        const char* featherMode;
        json written;
        json kept;
    };
    // Only "perFeather" selects the feather entries; "perVane" gets the hair entries just as "off"
    // does.
    const Case cases[] = {{"perFeather", feathers, hairKept},
                          {"off", hair, feathersKept},
                          {"perVane", hair, feathersKept}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.featherMode);
        json params = c.kept;
        params["featherMode"] = c.featherMode;
        json graph = outputGraph();
        // The node is left unconnected, so the preset has to go by the node's own featherMode and
        // not by what feeds it.
        graph["nodes"].push_back({{"name", "Cards1"}, {"type", "Cards"}, {"params", params}});
        std::unique_ptr<GroomDocument> document = documentOfGraph(graph);
        const std::size_t steps = document->undoSteps().size();
        ASSERT_EQ(document->applyCardPreset("Cards1", "hero"), "");
        // A preset writes several parameters, yet one undo must take them back together.
        ASSERT_EQ(document->undoSteps().size(), steps + 1);
        EXPECT_EQ(document->undoSteps().back().label, "hero cards on Cards1");
        const json& now = (*document->node("Cards1"))["params"];
        for (const auto& [name, value] : c.written.items()) {
            // A missing name yields null instead of throwing, so it fails here under its own name
            // and the loop goes on.
            EXPECT_EQ(now.value(name, json()), value) << name;
            // The JSON comparison treats 6 and 6.0 as equal, so the kind of number needs this
            // separate check.
            EXPECT_EQ(now.value(name, json()).type(), value.type()) << name;
        }
        for (const auto& [name, value] : c.kept.items())
            EXPECT_EQ(now.value(name, json()), value) << name;
        EXPECT_EQ(now["featherMode"], c.featherMode);
    }
}

TEST(GroomDocumentCardsNode, ARefusedPresetRecordsNothing) {
    json graph = outputGraph();
    graph["nodes"].push_back({{"name", "Cards1"}, {"type", "Cards"}});
    std::unique_ptr<GroomDocument> document = documentOfGraph(graph);
    const json before = document->graphJson;
    const std::size_t steps = document->undoSteps().size();
    // Covers an unknown level on an existing node and a known level on a missing node; each
    // returns its message before touching the graph.
    EXPECT_EQ(document->applyCardPreset("Cards1", "ultra"),
              "lod must be one of hero, low, mid, not 'ultra'");
    EXPECT_EQ(document->applyCardPreset("x", "hero"), "no node 'x'");
    EXPECT_EQ(document->graphJson, before);
    EXPECT_EQ(document->undoSteps().size(), steps);
    // The flag must stay false too, or a refused preset would make an untouched document look
    // changed.
    EXPECT_FALSE(document->modified);
}

TEST(GroomDocumentCardsNode, CardsNodesAreThoseOfTypeCardsExactly) {
    std::unique_ptr<GroomDocument> document = documentOfGraph(outputGraph());
    EXPECT_TRUE(document->cardsNodes().empty());
    // Types no catalogue knows, written straight into the graph the query reads.
    for (const char* type : {"cards", "Cards", "CardsX"})
        document->graphJson["nodes"].push_back(
            {{"name", std::string("a ") + type}, {"type", type}});
    // The type is matched whole and by case, so "cards" and "CardsX" are passed over. The query
    // returns node names, here "a Cards", not types.
    EXPECT_EQ(document->cardsNodes(), std::vector<std::string>{"a Cards"});
}

} // namespace
} // namespace velloran::app::documenttest
