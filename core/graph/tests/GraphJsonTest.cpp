/*
 * Tests GraphJson, the editable JSON form of a node graph: reading and normalising text, looking
 * up and naming nodes, copying, and the commands that edit it. The GraphJson tests parse small
 * literals and read them back. The GraphJsonUndo tests share one larger fixture text and run
 * commands on freshly parsed graphs, comparing against texts taken before a command ran. They use
 * two forms of text: graph.text() is the document as it stands, while
 * writeGraphJson(parseGraphDocument(...)) is the form written after a pass through the evaluation
 * graph.
 */
#include "graph/GraphJson.h"

#include "GraphTestOperators.h"
#include "LibraryListing.h"
#include "graph/channelFlow.h"
#include "graph/completeNode.h"
#include "graph/operatorCatalogue.h"
#include "graph/readGraphJson.h"
#include "graph/writeGraphJson.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using nlohmann::json;

// A graph whose nodes carry the given names (a Clump each).
GraphJson graphNamed(const std::vector<std::string>& names) {
    // Starts as an array so that an empty list of names still gives a graph with a nodes member.
    // Names may repeat or be empty, as nothing here checks them.
    json nodes = json::array();
    for (const std::string& name : names)
        nodes.push_back(json{{"name", name}, {"type", "Clump"}});
    return parseGraphJson(json{{"nodes", nodes}}.dump());
}

TEST(GraphJson, BlankTextIsTheEmptyObjectAndOtherValuesFail) {
    for (const char* text : {"", "  \t\r\n"})
        EXPECT_EQ(parseGraphJson(text).text(), "{}");
    // Text that is not JSON at all, such as a lone brace, fails with the same message as valid
    // JSON of another kind, such as null.
    for (const char* text : {"[]", "42", R"("graph")", "{", "null"})
        EXPECT_EQ(thrownMessage([&] { parseGraphJson(text); }), "the graph is not a JSON object")
            << text;
}

TEST(GraphJson, TextIsCompactWithMembersInKeyOrder) {
    // The members are given out of order at both levels, the graph and the node, and come out
    // sorted by key. The two-byte UTF-8 letter must come out as it went in and not as an escape.
    GraphJson graph = parseGraphJson(
        "{\"version\": 1, \"output\": \"a\", \"nodes\": [{\"type\": \"Clump\", \"name\": "
        "\"h\xC3\xA4r\"}], \"connections\": []}");
    EXPECT_EQ(graph.text(), "{\"connections\":[],\"nodes\":[{\"name\":\"h\xC3\xA4r\",\"type\":"
                            "\"Clump\"}],\"output\":\"a\",\"version\":1}");
    EXPECT_TRUE(graph.createdNames().empty());
    EXPECT_EQ(graph.outputNode(), "a");
    EXPECT_EQ(parseGraphJson("{}").outputNode(), "");
    // A default-made graph holds a null document, unlike parsed blank text, which is an empty
    // object. Reading from it must work all the same.
    EXPECT_EQ(GraphJson().outputNode(), "");
    EXPECT_TRUE(GraphJson().document().is_null());
}

TEST(GraphJson, LibraryReferencesAreExpandedOnReading) {
    // The type prefix must be exactly "node:", so "Node:x" and "node" stay as they are. Node a
    // keeps its own params beside the added definition. The params of b are a number, which cannot
    // hold a definition, so an object takes their place. The bare 5 is kept in the array.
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
        // Reading left the wrong-kind value in the document. Only the call to nodes(), which hands
        // out an array to edit, replaces it.
        EXPECT_EQ(graph.document().at("nodes").is_array(), false);
        graph.nodes().push_back(json{{"name", "n"}});
        EXPECT_EQ(graph.document().at("nodes").dump(), R"([{"name":"n"}])");
    }
    GraphJson empty;
    EXPECT_TRUE(empty.nodesView().empty());
    // The document is null here, so asking for nodes to edit has to create both the object and the
    // array in it.
    empty.nodes().push_back(json{{"name", "n"}});
    EXPECT_EQ(empty.text(), R"({"nodes":[{"name":"n"}]})");
}

TEST(GraphJson, LookupsTakeTheFirstNodeOfAName) {
    GraphJson graph = parseGraphJson(R"({"nodes": [
        {"name": "a", "type": "Clump", "version": 3}, {"name": "a", "type": "Noise"},
        {"type": "Noise"}, "x", {"name": "b", "type": "Ghost"}, {"name": "c", "type": "Noise"}]})");
    // The string "x" is not an object and is passed over, while the node without a name counts as
    // one named "".
    EXPECT_EQ(graph.nodeNames(), (std::vector<std::string>{"a", "a", "", "b", "c"}));
    EXPECT_EQ(graph.nodeType("a"), "Clump");
    EXPECT_EQ(graph.nodeVersion("a"), 3);
    // Node a states its version, 3, while c states none and gets 1. For b, below, there is no
    // stated version either, and its type is unknown, so the lookup fails.
    EXPECT_EQ(graph.nodeVersion("c"), 1);
    EXPECT_TRUE(graph.hasNode(""));
    EXPECT_EQ(graph.nodeType(""), "Noise");
    // findNode gives a reference into the document, so writing through it edits the graph. It
    // reaches the first node called a and leaves the second alone.
    graph.findNode("a")["params"] = json{{"amount", 0.5}};
    EXPECT_EQ(graph.nodesView().at(0).at("params").at("amount"), 0.5);
    EXPECT_FALSE(graph.nodesView().at(1).contains("params"));

    EXPECT_EQ(thrownMessage([&] { graph.findNode("clump1"); }), "no node named 'clump1'");
    EXPECT_EQ(thrownMessage([&] { graph.nodeType("z"); }), "no node named 'z'");
    EXPECT_EQ(thrownMessage([&] { graph.nodeVersion("z"); }), "no node named 'z'");
    EXPECT_EQ(thrownMessage([&] { graph.nodeVersion("b"); }), "unknown operator type 'Ghost'");

    // A name that is not a string makes the lookup throw and not just fail to match.
    GraphJson numbered = parseGraphJson(R"({"nodes": [{"name": 5}]})");
    EXPECT_THROW(numbered.hasNode("a"), json::exception);
}

TEST(GraphJson, UniqueNamesLowerTheFirstLetterAndCountUp) {
    struct Case {
        std::vector<std::string> taken;
        std::string base;
        std::string expected;
    };
    // The number is appended to the base and the lowest free one from 1 is taken: with clump and
    // clump2 in use the answer is clump1. Digits already in the base are not counted on, so
    // scatter2 becomes scatter21. Only the first letter is lowered, and only a plain ASCII one, so
    // a name that starts with a two-byte letter stays as it is.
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
    // The list of created names is kept apart from the document, so it has to be copied as well.
    // The copy is changed in both places, and neither change may reach the original.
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
    // The method must give what the free function gives for the same text, so the two cannot drift
    // apart. The next check makes sure that the shared answer really names g as the source of
    // clumpId.
    EXPECT_EQ(graph.flowReport({"clumpId"}), channelFlowReport(graph.text(), {"clumpId"}));
    EXPECT_NE(graph.flowReport({"clumpId"}).find(R"("incoming":[{"name":"clumpId","node":"g"}])"),
              std::string::npos);
}

TEST(GraphJson, ConnectionsReadAsAnArray) {
    for (const char* text : {R"({"connections": {"a": 1}})", R"({"connections": 3})", "{}"}) {
        GraphJson graph = parseGraphJson(text);
        // Reading a missing or wrong-kind member gives an empty array, and asking for connections
        // to edit puts a real one in its place.
        EXPECT_TRUE(graph.connectionsView().empty()) << text;
        graph.connections().push_back(json{{"from", "a"}});
        EXPECT_EQ(graph.document().at("connections").dump(), R"([{"from":"a"}])");
    }
    EXPECT_TRUE(GraphJson().connectionsView().empty());
    EXPECT_EQ(quoted("clump1"), "'clump1'");
    EXPECT_EQ(quoted(""), "''");
}

// --- Exact undo: a command touches only its own GraphJson ---

// An old "me.group" the library has moved on from.
const char* const kOldGroup =
    R"({"vlnode": 1, "id": "me.group", "version": 1, "inputs": [{"name": "strands"}],
        "graph": {"nodes": [{"name": "n", "type": "Noise"}], "output": "n"},
        "expose": {"a": "n.amount", "c": "n.seed"}})";
// Version 2 no longer exposes c, but the fixture's lib node still has a value for it, so updating
// that node also has to deal with a param that has gone.
const char* const kNewGroup =
    R"({"vlnode": 1, "id": "me.group", "version": 2, "inputs": [{"name": "strands"}],
        "graph": {"nodes": [{"name": "n", "type": "Noise"}], "output": "n"},
        "expose": {"a": "n.amount"}})";

// A normalised graph with integer positions and lower-case names.
const std::string& undoFixture() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The old group definition is spliced in as JSON, not as a quoted string.
    static const std::string text =
        normalizeGraphText(std::string(R"({"version": 1, "output": "out", "nodes": [
        {"name": "scalp", "type": "Scalp", "ui": {"x": 0, "y": 0}},
        {"name": "scatter", "type": "Scatter", "ui": {"x": 240, "y": 0}},
        {"name": "clump", "type": "Clump", "ui": {"x": 480, "y": 0}},
        {"name": "noise", "type": "Noise", "ui": {"x": 720, "y": 60}},
        {"name": "v", "type": "Versioned", "version": 1, "ui": {"x": 960, "y": 0}},
        {"name": "lib", "type": "Compound", "ui": {"x": 1200, "y": 0}, "params": {"a": 0.5, "c": 2,
         "definition": )") +
                           kOldGroup + R"(}},
        {"name": "out", "type": "Output", "ui": {"x": 1440, "y": 0}},
        {"name": "g", "type": "Guides", "ui": {"x": 0, "y": 200}},
        {"name": "curves", "type": "CurvesShift", "ui": {"x": 240, "y": 200}}],
        "connections": [{"from": "scalp", "to": "scatter", "input": "scalp"},
        {"from": "scatter", "to": "clump", "input": "strands"},
        {"from": "clump", "to": "noise", "input": "strands"},
        {"from": "noise", "to": "v", "input": "in"}, {"from": "v", "to": "lib", "input": "strands"},
        {"from": "lib", "to": "out", "input": "strands"}, {"from": "g", "to": "curves", "input": "in"}]})");
    return text;
}

// Every type's description, to see that no command wrote into the shared catalogue.
std::string catalogueText() {
    // Puts all descriptions into one string, so a write into any of them shows up as a plain
    // difference in text.
    std::string text;
    for (const auto& [type, description] : operatorCatalogue())
        text += description.dump();
    return text;
}

// The label does more than name the entry: if it contains "refused", the test expects the command
// to throw and to leave its graph as it was.
struct Command {
    const char* label;
    std::function<void(GraphJson&)> run;
};

// Commands that can fail come in two entries, one that works on the fixture and one that must be
// refused, such as adding a node under a name already taken or removing one that does not exist.
// The last few entries only ask questions and must not change shared data either.
const Command kCommands[] = {
    {"addNode", [](GraphJson& g) { g.addNode("Scatter"); }},
    {"addNode refused", [](GraphJson& g) { g.addNode("Scatter", "clump"); }},
    {"connectNodes", [](GraphJson& g) { g.connectNodes("scatter", "clump", "centers"); }},
    {"connectInput refused", [](GraphJson& g) { g.connectInput("noise", "scatter", "scalp"); }},
    {"disconnectInput", [](GraphJson& g) { g.disconnectInput("clump", "strands"); }},
    {"removeNode", [](GraphJson& g) { g.removeNode("clump"); }},
    {"removeNode refused", [](GraphJson& g) { g.removeNode("ghost"); }},
    {"renameNode", [](GraphJson& g) { g.renameNode("clump", "bunch"); }},
    {"renameNode refused", [](GraphJson& g) { g.renameNode("clump", "noise"); }},
    {"setOutput", [](GraphJson& g) { g.setOutput("noise"); }},
    {"setOutput refused", [](GraphJson& g) { g.setOutput("ghost"); }},
    {"completeNodes", [](GraphJson& g) { g.completeNodes(); }},
    {"tidyLayout", [](GraphJson& g) { g.tidyLayout(); }},
    {"reconnectAll", [](GraphJson& g) { g.reconnectAll(); }},
    {"updateLibraryNode", [](GraphJson& g) { g.updateLibraryNode("lib"); }},
    {"updateLibraryNode refused", [](GraphJson& g) { g.updateLibraryNode("clump"); }},
    {"upgradeNode", [](GraphJson& g) { g.upgradeNode("v"); }},
    {"upgradeNode refused", [](GraphJson& g) { g.upgradeNode("ghost"); }},
    {"collapseToCompound",
     [](GraphJson& g) {
         // These two are neighbours in the fixture's chain, whereas scatter and g, in the refused
         // entry, sit on separate chains with no connection between them.
         g.collapseToCompound({"clump", "noise"});
     }},
    {"collapseToCompound refused",
     [](GraphJson& g) {
         g.collapseToCompound({"scatter", "g"});
     }},
    {"expandCompound", [](GraphJson& g) { g.expandCompound("lib"); }},
    {"expandCompound refused", [](GraphJson& g) { g.expandCompound("clump"); }},
    {"seedClashes", [](GraphJson& g) { g.seedClashes(); }},
    {"nodeDescriptionText", [](GraphJson& g) { g.nodeDescriptionText("lib"); }},
    {"outputType", [](GraphJson& g) { g.outputType("curves", ""); }},
    {"nodeSources", [](GraphJson& g) { g.nodeSources("out"); }},
};

TEST(GraphJsonUndo, ACommandReachesNothingButItsOwnGraph) {
    // Puts version 2 of the group in the library while the fixture embeds version 1, so that
    // updateLibraryNode has something to update to. It is a local of the whole test because the
    // commands run while it is listed.
    const testkit::LibraryListing listing(
        {testkit::entry("me.group", json::parse(kNewGroup).dump())});
    const std::string& t0 = undoFixture();
    // All the texts to compare with are taken before the first command. Taken inside the loop,
    // they could already contain the damage they are meant to show.
    const std::string parsed = parseGraphJson(t0).text();
    const std::string written = writeGraphJson(parseGraphDocument(t0));
    const std::string catalogue = catalogueText();
    for (const Command& command : kCommands) {
        GraphJson graph = parseGraphJson(t0);
        // Copied before the command runs, so any storage the two graphs shared would show up as a
        // change in the copy.
        const GraphJson copy = graph;
        const std::string message = thrownMessage([&] { command.run(graph); });
        const bool refused = std::string(command.label).find("refused") != std::string::npos;
        EXPECT_EQ(message.empty(), !refused) << command.label << ": " << message;
        // A command that is refused must not leave half of its work behind.
        if (refused) {
            EXPECT_EQ(graph.text(), parsed) << command.label;
        }
        EXPECT_EQ(copy.text(), parsed) << command.label;
        // Parsing the same text again would give something else if the command had written into
        // data that the parser shares between graphs. The empty graphs below are checked for the
        // same reason.
        EXPECT_EQ(parseGraphJson(t0).text(), parsed) << command.label;
        EXPECT_EQ(writeGraphJson(parseGraphDocument(t0)), written) << command.label;
        EXPECT_TRUE(GraphJson().nodesView().empty()) << command.label;
        EXPECT_TRUE(GraphJson().connectionsView().empty()) << command.label;
        EXPECT_EQ(catalogueText(), catalogue) << command.label;
        // What a command leaves, the evaluation graph reads.
        EXPECT_NO_THROW(parseGraphDocument(graph.text())) << command.label;
    }
}

TEST(GraphJsonUndo, InverseCommandsRestoreTheWrittenGraph) {
    const std::string& t0 = undoFixture();
    // Compared in the written form, after a pass through the evaluation graph, and not as raw
    // document text.
    const std::string written = writeGraphJson(parseGraphDocument(t0));
    const Command inverses[] = {
        {"connect into an unfed input, then disconnect",
         [](GraphJson& g) {
             // The centers input has no connection in the fixture. Connecting to a fed input would
             // replace its wire, and disconnecting could not bring that one back.
             g.connectInput("scatter", "clump", "centers");
             EXPECT_TRUE(g.disconnectInput("clump", "centers"));
         }},
        {"add, then remove", [](GraphJson& g) { g.removeNode(g.addNode("Clump")); }},
        {"rename and back",
         [](GraphJson& g) {
             // The lib node has a wire on either side, from v and to out, so both renames must
             // carry the connections along.
             g.renameNode("lib", "group");
             g.renameNode("group", "lib");
         }},
        {"output and back",
         [](GraphJson& g) {
             g.setOutput("clump");
             g.setOutput("out");
         }},
        {"collapse, then expand",
         [](GraphJson& g) {
             // Collapsing returns the name of the new compound, which is what expanding needs. The
             // three nodes are consecutive in the chain, and their names, positions and outer
             // wires must all come back.
             g.expandCompound(g.collapseToCompound({"scatter", "clump", "noise"}));
         }},
    };
    for (const Command& inverse : inverses) {
        GraphJson graph = parseGraphJson(t0);
        inverse.run(graph);
        EXPECT_EQ(writeGraphJson(parseGraphDocument(graph.text())), written) << inverse.label;
    }
}

} // namespace
} // namespace velloran
