/*
 * Exercises copyNodes and pasteNodes of GroomDocument: a selection of nodes becomes JSON text, and
 * that text, or one built by hand, is pasted back into the same groom or into another. A paste
 * answers with an empty string on success and with a message on refusal; the tests then read the
 * created names, the undo label, the nodes and the connections. New names depend on what the graph
 * already holds, so the order of the pastes within a test matters. Refused pastes are compared
 * with a state taken before them, which must still hold afterwards.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;

constexpr const char* noNodes = "the clipboard holds no Velloran nodes";

// Wraps nodes in the marker and lists that a paste looks for, with no connections by default.
// Building the text by hand allows nodes that a copied graph would not give, such as one without a
// name or type.
std::string clipboardOf(json nodes, json connections = json::array()) {
    return json{{"velloranNodes", 1}, {"nodes", std::move(nodes)}, {"connections", connections}}
        .dump();
}

// A name that the graph lacks gives null JSON. Indexing that by key yields null again, so a paste
// that went wrong shows up as a failed comparison and not as a crash.
json pastedNode(const GroomDocument& document, const std::string& name) {
    const json* found = document.node(name);
    return found ? *found : json();
}

TEST(GroomDocumentClipboard, CopiesTheNodesAndTheConnectionsAmongThem) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // Four names give three nodes: "nobody" is not in the graph and is passed over without an
    // error.
    const json copied = json::parse(document->copyNodes({"clump", "noise", "length", "nobody"}));
    EXPECT_EQ(copied["velloranNodes"], 1);
    ASSERT_EQ(copied["nodes"].size(), 3u);
    // In graph order (the stored form sorts nodes by name), each as the graph holds it.
    EXPECT_EQ(copied["nodes"][0], *document->node("clump"));
    EXPECT_EQ(copied["nodes"][1], *document->node("length"));
    EXPECT_EQ(copied["nodes"][2], *document->node("noise"));
    EXPECT_EQ(copied["connections"],
              (json{{{"from", "length"}, {"to", "noise"}, {"input", "strands"}}}));

    // The output node is not copied, so a selection with nothing else in it gives an empty text,
    // the same answer as for an unknown name or an empty selection.
    EXPECT_EQ(document->copyNodes({"output"}), "");
    EXPECT_EQ(document->copyNodes({"nobody"}), "");
    EXPECT_EQ(document->copyNodes({}), "");
}

TEST(GroomDocumentClipboard, PastedNodesTakeFreeNamesAndMoveByTheOffset) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const std::string clumps = clipboardOf({{{"name", "clump"}, {"type", "Clump"}}});
    // The old entry must be gone after the paste: a success replaces the list and does not append
    // to it.
    std::vector<std::string> created = {"stale"};
    ASSERT_EQ(document->pasteNodes(clumps, 40.0f, 60.0f, &created), "");
    EXPECT_EQ(created, std::vector<std::string>{"clump1"});
    // The same text again: clump and clump1 are both taken by now, so the next free number is 2.
    ASSERT_EQ(document->pasteNodes(clumps, 40.0f, 60.0f, &created), "");
    EXPECT_EQ(created, std::vector<std::string>{"clump2"});
    EXPECT_EQ(document->undoText(), "Undo paste 1 nodes");

    // The name clump1 is taken by the first paste. The number is added to the whole name, which
    // gives clump11 and not clump3.
    const json placed = {{"name", "clump1"},
                         {"type", "Clump"},
                         {"ui", {{"x", 100}, {"y", 20}, {"w", 3}}},
                         {"params", {{"strength", 0.25}}}};
    // The two Noise nodes have no usable name, so each is named after its type. The graph has a
    // noise already, and the second node must also see the name just given to the first: noise1,
    // then noise2.
    ASSERT_EQ(document->pasteNodes(clipboardOf({placed,
                                                {{"type", "Noise"}, {"ui", "left"}},
                                                {{"name", ""}, {"type", "Noise"}}}),
                                   40.0f, 60.0f, &created),
              "");
    EXPECT_EQ(created, (std::vector<std::string>{"clump11", "noise1", "noise2"}));
    EXPECT_EQ(document->undoText(), "Undo paste 3 nodes");
    json pasted = pastedNode(*document, "clump11");
    // The offset is added to the stored place: 100 + 40 = 140 and 20 + 60 = 80. The extra key w is
    // dropped.
    EXPECT_EQ(pasted["ui"], (json{{"x", 140.0}, {"y", 80.0}}));
    EXPECT_EQ(pasted["params"]["strength"], 0.25);
    // A ui that is not an object counts as no place at all, so the node lands on the offset
    // itself.
    EXPECT_EQ(pastedNode(*document, "noise1")["ui"], (json{{"x", 40.0}, {"y", 60.0}}));

    // With noise removed both names are free and get no number. The capital of "Clump" is lowered
    // on the way in.
    std::unique_ptr<GroomDocument> fresh = newSquareGroom();
    ASSERT_EQ(fresh->removeNode("noise"), "");
    ASSERT_EQ(fresh->pasteNodes(
                  clipboardOf({{{"name", "Clump"}, {"type", "Clump"}}, {{"type", "Noise"}}}), 0.0f,
                  0.0f, &created),
              "");
    EXPECT_EQ(created, (std::vector<std::string>{"clump", "noise"}));
}

TEST(GroomDocumentClipboard, OnlyConnectionsBetweenPastedNodesArePasted) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const std::string text = document->copyNodes({"length", "noise", "clump"});
    const std::size_t connected = document->connections().size();
    std::vector<std::string> created;
    ASSERT_EQ(document->pasteNodes(text, 40.0f, 60.0f, &created), "");
    EXPECT_EQ(created, (std::vector<std::string>{"clump1", "length1", "noise1"}));
    EXPECT_EQ(document->undoText(), "Undo paste 3 nodes");
    // The copied text holds one connection, from length to noise, so exactly one is added, and it
    // joins the new names and not the nodes that were copied.
    ASSERT_EQ(document->connections().size(), connected + 1);
    EXPECT_EQ(document->connections().back(), (NodeConnection{"length1", "", "noise1", "strands"}));

    json nodes = {{{"name", "a"}, {"type", "Noise"}}, {{"name", "b"}, {"type", "Noise"}}};
    // The first connection ends at a node that is not among the pasted ones. It is skipped while
    // the rest of the paste goes on, so the count grows by one.
    ASSERT_EQ(document->pasteNodes(
                  clipboardOf(nodes, {{{"from", "a"}, {"to", "gone"}, {"input", "strands"}},
                                      {{"from", "a"}, {"to", "b"}, {"input", "strands"}}}),
                  0.0f, 0.0f),
              "");
    EXPECT_EQ(document->connections().back(), (NodeConnection{"a", "", "b", "strands"}));
    EXPECT_EQ(document->connections().size(), connected + 2);

    // A pasted connection closing a cycle takes the whole paste back.
    const DocumentState before = stateOf(*document);
    created = {"kept"};
    // The names a and b are in use since the paste above, so these nodes become a1 and b1, and the
    // message speaks of them by those names. The first connection is valid; the second one closes
    // the loop.
    EXPECT_EQ(document->pasteNodes(
                  clipboardOf(nodes, {{{"from", "a"}, {"to", "b"}, {"input", "strands"}},
                                      {{"from", "b"}, {"to", "a"}, {"input", "strands"}}}),
                  0.0f, 0.0f, &created),
              "connecting b1 to a1 would create a cycle");
    EXPECT_EQ(created, std::vector<std::string>{"kept"});
    expectState(*document, before);
}

TEST(GroomDocumentClipboard, APastedLibraryReferenceIsConnectedAsTheNodeItStandsFor) {
    UserNodeFolder library;
    library.write("user/braids.vlnode", libraryScriptFile("x.braids", "3 Braids"));
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    std::vector<std::string> created;
    ASSERT_EQ(document->pasteNodes(
                  clipboardOf({{{"name", "braids"}, {"type", "node:x.braids"}},
                               {{"name", "after"}, {"type", "Noise"}}},
                              {{{"from", "braids"}, {"to", "after"}, {"input", "strands"}}}),
                  0.0f, 0.0f, &created),
              "");
    EXPECT_EQ(created, (std::vector<std::string>{"braids", "after"}));
    // The reference does not stay a reference: the graph holds a Script node that carries the
    // definition found in the library, and the connection is made from that node.
    EXPECT_EQ(pastedNode(*document, "braids")["type"], "Script");
    EXPECT_EQ(pastedNode(*document, "braids")["params"]["definition"]["id"], "x.braids");
    EXPECT_EQ(document->connections().back(), (NodeConnection{"braids", "", "after", "strands"}));
}

TEST(GroomDocumentClipboard, TextsThatHoldNoNodesAreRefusedWhole) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const std::string clump = clipboardOf({{{"name", "clump"}, {"type", "Clump"}}});
    // The limit is 4 MiB: padding is white space, so the texts below differ only in size.
    std::string atLimit = clump + std::string((4u << 20) - clump.size(), ' ');
    struct Refused {
        const char* kind;
        std::string text;
        std::string message;
    };
    // The first six texts are turned down as a whole and share one message. The last three have
    // the marker but hold an entry without a known type; in "not a node" the first entry is valid,
    // and still nothing of it is pasted.
    const Refused refused[] = {
        {"no marker", json{{"nodes", {{{"name", "a"}, {"type", "Clump"}}}}}.dump(), noNodes},
        {"empty nodes", clipboardOf(json::array()), noNodes},
        {"nodes not a list", json{{"velloranNodes", 1}, {"nodes", json::object()}}.dump(), noNodes},
        {"not JSON", "hello", noNodes},
        {"a list", "[1, 2]", noNodes},
        {"above 4 MiB", atLimit + " ", noNodes},
        {"unknown type", clipboardOf({{{"name", "a"}, {"type", "Nope"}}}),
         "the clipboard names an unknown node type"},
        {"no type", clipboardOf({{{"name", "a"}}}), "the clipboard names an unknown node type"},
        {"not a node", clipboardOf({{{"name", "a"}, {"type", "Clump"}}, "Clump"}),
         "the clipboard names an unknown node type"},
    };
    const DocumentState before = stateOf(*document);
    for (const Refused& text : refused) {
        // Filled anew for each text, so a list cleared by one refusal cannot hide behind the next.
        std::vector<std::string> created = {"kept"};
        EXPECT_EQ(document->pasteNodes(text.text, 0.0f, 0.0f, &created), text.message) << text.kind;
        EXPECT_EQ(created, std::vector<std::string>{"kept"});
    }
    expectState(*document, before);
    // The text at the limit is accepted, so the single extra space is what had the longer one
    // refused above.
    EXPECT_EQ(document->pasteNodes(atLimit, 0.0f, 0.0f), "");
}

TEST(GroomDocumentClipboard, APastedSculptTakesTheEditsOfItsOwnGroomOnly) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const SculptData original = sculptDataOf(*document);
    const std::string text = document->copyNodes({"sculpt"});

    std::unique_ptr<GroomDocument> other = newSquareGroom();
    std::vector<std::string> created;
    // The other groom gets the node under its own name, but no edits come with it: the text alone
    // does not bring them.
    ASSERT_EQ(other->pasteNodes(text, 0.0f, 0.0f, &created), "");
    EXPECT_EQ(created, std::vector<std::string>{"sculpt"});
    EXPECT_TRUE(sculptDataOf(*other).empty());

    ASSERT_EQ(document->pasteNodes(text, 0.0f, 0.0f, &created), "");
    EXPECT_EQ(created, std::vector<std::string>{"sculpt1"});
    SculptData edits = sculptDataOf(*document);
    // Edits are keyed by node path, so the copy needs both its own entry and the nested one under
    // the new name: sculpt/inner becomes sculpt1/inner. The source keeps its entries.
    EXPECT_EQ(edits.at("sculpt1"), original.at("sculpt"));
    EXPECT_EQ(edits.at("sculpt1/inner"), original.at("sculpt/inner"));
    EXPECT_EQ(edits.at("sculpt"), original.at("sculpt"));
}

} // namespace
} // namespace velloran::app
