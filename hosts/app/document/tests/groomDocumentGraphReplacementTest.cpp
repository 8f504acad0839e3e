/*
 * These tests replace the whole node graph of an open fox groom with graph text and check what the
 * document, its session and its undo history hold afterwards. The text has two hurdles: it must
 * read as a graph, and the session must then take it. A failure at either one is returned as a
 * message, with an empty string for success. Helpers build a default graph with one added probe
 * node whose parameter decides which hurdle it fails, so the tests can tell the two kinds of
 * refusal apart.
 */
#include "app/document/GroomDocument.h"

#include "foxGroom.h"
#include "graph/defaultGraphText.h"
#include "graph/readGraphJson.h"
#include "graph/writeGraphJson.h"
#include "refusalProbe.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;

// The graph reader's reason for the text.
std::string readerReason(const std::string& text) {
    // The expected reason is taken from the reader itself, so the tests hold when its wording
    // changes. Text that reads without an exception yields "read", which makes a wrongly accepted
    // text show up as a mismatch.
    try {
        parseGraphDocument(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "read";
}

// The default graph with the probe's param at the value.
std::string probedGraph(const char* param, double value) {
    json graph = json::parse(defaultGraphText());
    // The node is added without a connection, so the default graph's own wiring stays as it was.
    graph["nodes"].push_back(
        {{"name", "probe"}, {"type", "RefusalProbe"}, {"params", {{param, value}}}});
    return graph.dump();
}

// The fox groom on a scalp of four times its area: the session doubles every size.
void doubledScale(GroomDocument& document, const TemporaryFolder&) {
    // Twice the edge length gives four times the area, and the factor is expected to follow
    // length: 2, not 4.
    document.session().setScalp(gridScalp(4, 2.0f));
    ASSERT_NEAR(document.session().scaleFactor(), 2.0, 1e-6);
}

TEST(GroomDocumentGraphReplacement, RefusalsChangeNothing) {
    using D = GroomDocument;
    // The "graph: " prefix marks a failure while reading. The last case has none: its text reads,
    // and the refusal comes from the session, which needs the doubled scale set up first.
    expectFoxCases({
        {"no object", [](D& d) { return d.replaceGraph("[]"); }, "graph: " + readerReason("[]"),
         ""},
        {"no JSON", [](D& d) { return d.replaceGraph("{nodes"); },
         "graph: " + readerReason("{nodes"), ""},
        {"unreadable", [](D& d) { return d.replaceGraph(probedGraph("level", 5.0)); },
         std::string("graph: ") + refusalMessage, ""},
        {"refused", [](D& d) { return d.replaceGraph(probedGraph("reach", 0.75)); }, refusalMessage,
         "", false, "density.png", doubledScale},
    });
}

TEST(GroomDocumentGraphReplacement, ANewGraphLeavesNothingToUndoOrRedo) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    // Two edits and one undo leave a step on both sides, the bypass to undo and the rename to
    // redo, so clearing either history can be observed.
    ASSERT_EQ(document->setBypass("noise", true), "");
    ASSERT_EQ(document->renameMap("tint", "hue"), "");
    ASSERT_EQ(document->undo(), "");
    const std::string sculpts = document->sectionText(StrokeSection::sculptData);
    // Reset here so that the flag checked below can come from the replacement alone.
    document->modified = false;

    ASSERT_EQ(document->replaceGraph(probedGraph("level", 0.25)), "");
    // The document keeps the graph as the writer puts it after a read, not the text it was given,
    // so the expectation makes the same round trip.
    EXPECT_EQ(document->graphJson,
              json::parse(writeGraphJson(parseGraphDocument(probedGraph("level", 0.25)))));
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump(-1, ' ', false));
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_EQ(document->undoText(), "");
    EXPECT_EQ(document->redoText(), "");
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(document->sectionText(StrokeSection::sculptData), sculpts)
        << "the Sculpt nodes' edits stay with their names";
}

TEST(GroomDocumentGraphReplacement, ARefusedGraphLeavesTheSessionOnTheDocumentsGraph) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    doubledScale(*document, folder);
    const json graph = document->graphJson;
    EXPECT_EQ(document->replaceGraph(probedGraph("reach", 0.75)), refusalMessage);
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_EQ(sessionGraph(*document), graph.dump(-1, ' ', false));
}

TEST(GroomDocumentGraphReplacement, ADragLandsBeforeTheGraphGoes) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    int commits = 0;
    document->previewHook = [](const std::string&, const std::string&, const json&) {
        return true;
    };
    document->commitHook = [&] { ++commits; };
    // With false as the last argument the edit stays pending, like a slider still held. The
    // replacement must commit it first, and does so even though "[]" is then refused: one commit,
    // and 0.75 in the graph.
    ASSERT_EQ(document->setParam("probe", "level", 0.75, false), "");
    ASSERT_EQ(document->replaceGraph("[]"), "graph: " + readerReason("[]"));
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(document->pendingParam().active);
    EXPECT_EQ((*document->node("probe"))["params"]["level"], 0.75);
}

} // namespace
} // namespace velloran::app
