/*
 * Checks two ways to bring a node up to date: updateLibraryNode replaces a node's embedded
 * definition with the library's current one, and upgradeNode raises a node to its operator type's
 * current version. A LibraryListing sets up the library for a test and is not passed to the graph,
 * so it has to exist before the update and stay alive during it. Refused edits are compared by
 * their message.
 */
#include "GraphTestOperators.h"
#include "LibraryListing.h"
#include "graph/GraphJson.h"
#include "graphEditFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

using edittest::refusal;
using nlohmann::json;
using testkit::entry;
using testkit::LibraryListing;

// The library's current "me.group": a Noise exposing its amount and seed.
const char* const kGroupNow =
    R"({"vlnode": 1, "id": "me.group", "version": 2, "inputs": [{"name": "strands"}],
        "graph": {"nodes": [{"name": "n", "type": "Noise"}], "output": "n"},
        "expose": {"a": "n.amount", "b": "n.seed"}})";

// A graph holding g, made from an older "me.group" that exposed c as well, fed and feeding.
GraphJson olderGroup() {
    // Holds both what must survive and what must go. Param c is set, listed in paramInputs and
    // connected, but the current definition no longer exposes it. paramInputs also has a number
    // and an unknown name, and "own" is a param that neither version exposes. The wire from val to
    // input c of "out" must stay, since it belongs to another node.
    return parseGraphJson(R"({"nodes": [
        {"name": "src", "type": "Scatter"}, {"name": "val", "type": "Value"},
        {"name": "g", "type": "Compound", "ui": {"x": 5, "y": 6}, "version": 1, "bypass": true,
         "paramInputs": ["a", "c", 5, "gone"],
         "params": {"a": 0.5, "b": 3, "c": "x", "own": 1, "definition": {"vlnode": 1, "id": "me.group",
           "version": 1, "inputs": [{"name": "strands"}], "graph": {"nodes": [{"name": "n",
           "type": "Noise"}], "output": "n"}, "expose": {"a": "n.amount", "b": "n.seed", "c": "n.mask"}}}},
        {"name": "out", "type": "Clump"}],
        "connections": [{"from": "src", "to": "g", "input": "strands"},
        {"from": "val", "to": "g", "input": "c"}, {"from": "val", "to": "g", "input": "a"},
        {"from": "g", "to": "out", "input": "strands"}, {"from": "val", "to": "out", "input": "c"}]})");
}

TEST(UpdateLibraryNode, TakesTheLibrarysDefinitionAndDropsWhatItNoLongerHas) {
    const LibraryListing listing({entry("me.group", json::parse(kGroupNow).dump())});
    GraphJson graph = olderGroup();
    EXPECT_TRUE(graph.updateLibraryNode("g"));
    const json& node = graph.findNode("g");
    // Only c is dropped: a and b keep their values, and so does "own". The new definition's inner
    // Noise node is completed with its default params and version. Keys come out sorted because
    // this json type orders them.
    EXPECT_EQ(
        node.at("params").dump(),
        R"({"a":0.5,"b":3,"definition":{"expose":{"a":"n.amount","b":"n.seed"},"graph":)"
        R"({"nodes":[{"name":"n","params":{"affect":1.0,"amount":0.1,"mask":"noiseMask",)"
        R"("seed":0,"useMask":false},"type":"Noise","version":1}],"output":"n"},"id":"me.group",)"
        R"("inputs":[{"name":"strands"}],"version":2,"vlnode":1},"own":1})");
    EXPECT_EQ(node.at("paramInputs").dump(), R"(["a"])");
    EXPECT_EQ(node.at("ui").dump(), R"({"x":5,"y":6})");
    // This is the node's own version, not that of the definition, which went from 1 to 2.
    EXPECT_EQ(node.at("version"), 1);
    EXPECT_EQ(node.at("bypass"), true);
    EXPECT_EQ(
        graph.connectionsView().dump(),
        R"([{"from":"src","input":"strands","to":"g"},{"from":"val","input":"a","to":"g"},)"
        R"({"from":"g","input":"strands","to":"out"},{"from":"val","input":"c","to":"out"}])");

    // The node has the library's copy now.
    const std::string updated = graph.text();
    // With the definition already equal to the library's, the update reports false and leaves the
    // text alone, also when the id is given.
    EXPECT_FALSE(graph.updateLibraryNode("g"));
    EXPECT_EQ(graph.text(), updated);
    EXPECT_FALSE(graph.updateLibraryNode("g", std::nullopt, "me.group"));
}

TEST(UpdateLibraryNode, AnEntryThatBecameAScriptMakesAScriptNode) {
    LibraryNode script =
        entry("me.group",
              R"({"vlnode":1,"id":"me.group","script":"run","params":[{"name":"b","default":9}]})");
    // Matches the entry's text, which holds a script instead of a graph.
    script.kind = "script";
    const LibraryListing listing({script});
    GraphJson graph = olderGroup();
    EXPECT_TRUE(graph.updateLibraryNode("g"));
    const json& node = graph.findNode("g");
    EXPECT_EQ(node.at("type"), "Script");
    // Params are matched by name across the change of type: b keeps its 3 rather than taking the
    // new default 9, while a and c are gone and so leave paramInputs empty.
    EXPECT_EQ(node.at("params").dump(),
              R"({"b":3,"definition":{"id":"me.group","params":[{"default":9,"name":"b"}],)"
              R"("script":"run","vlnode":1},"own":1})");
    EXPECT_EQ(node.at("paramInputs").dump(), "[]");
}

TEST(UpdateLibraryNode, APlainCompoundBecomesALibraryNodeByItsId) {
    const LibraryListing listing({entry("me.group", json::parse(kGroupNow).dump())});
    // The definition is the string "{}", which has no id to look up, so the update is refused
    // until the caller names a library entry.
    GraphJson graph = parseGraphJson(
        R"({"nodes": [{"name": "c", "type": "Compound", "params": {"definition": "{}"}}]})");
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.updateLibraryNode("c"); }),
              "c is not a library node");
    EXPECT_TRUE(graph.updateLibraryNode("c", std::nullopt, "me.group"));
    EXPECT_EQ(graph.findNode("c").at("params").at("definition").at("id"), "me.group");
}

TEST(UpdateLibraryNode, RefusalsChangeNothing) {
    // The second entry is listed but carries a read error, so it has no usable definition and is
    // refused with the same message as an id that is not there.
    const LibraryListing listing({entry("me.group", json::parse(kGroupNow).dump()),
                                  entry("me.broken", "", "cannot read 'broken.vlnode': bad")});
    struct Case {
        const char* node;
        const char* id;
        const char* message;
    };
    // The node's type is checked before the library: src is refused although "me.group" exists.
    const Case cases[] = {
        {"src", "me.group", "src is not a Compound or a Script node"},
        {"src", "", "src is not a Compound or a Script node"},
        {"g", "me.other", "no library node 'me.other' in the node folders"},
        {"g", "me.broken", "no library node 'me.broken' in the node folders"},
        {"x", "", "no node named 'x'"},
    };
    for (const Case& c : cases) {
        // A new graph per case, so no case depends on an earlier one.
        GraphJson graph = olderGroup();
        EXPECT_EQ(
            refusal(graph, [&](GraphJson& g) { g.updateLibraryNode(c.node, std::nullopt, c.id); }),
            c.message);
    }
}

TEST(UpgradeNode, RaisesTheVersionAndAddsWhatTheTypeGained) {
    // The type is at version 3. Only "old" has a lower whole number; a missing version, a higher
    // one and the float 2.0 are not upgraded. The unknown type passes the parser and is refused
    // only when its upgrade is asked for.
    GraphJson graph = parseGraphJson(R"({"nodes": [
        {"name": "old", "type": "Versioned", "version": 1, "params": {"amount": 5}},
        {"name": "plain", "type": "Versioned", "params": {}},
        {"name": "newer", "type": "Versioned", "version": 5},
        {"name": "float", "type": "Versioned", "version": 2.0},
        {"name": "odd", "type": "Nope", "version": 1}]})");
    EXPECT_TRUE(graph.upgradeNode("old"));
    // The set amount stays 5, and only missing params are added with their defaults.
    EXPECT_EQ(
        graph.findNode("old").dump(),
        R"({"name":"old","params":{"added":0,"affect":1.0,"amount":5},"type":"Versioned","version":3})");
    const std::string upgraded = graph.text();
    // "old" is tried again too: once upgraded, it has nothing left to gain.
    for (const char* name : {"old", "plain", "newer", "float"})
        EXPECT_FALSE(graph.upgradeNode(name)) << name;
    EXPECT_EQ(graph.text(), upgraded);
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.upgradeNode("odd"); }),
              "unknown operator type 'Nope'");
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.upgradeNode("x"); }), "no node named 'x'");
}

} // namespace
} // namespace velloran
