/*
 * Checks what GraphJson::addNode appends: the position, name, parameters and seed of the new node,
 * and the definition it takes from a library node. The tests parse a small graph, add nodes and
 * read them back with findNode or text(). Calls that must fail go through refusal, whose result is
 * compared with the expected message. Library nodes are found through a LibraryListing that stays
 * alive during the test.
 */
#include "GraphTestOperators.h"
#include "LibraryListing.h"
#include "graph/GraphJson.h"
#include "graphEditFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace velloran {
namespace {

using edittest::refusal;
using nlohmann::json;
using testkit::entry;
using testkit::LibraryListing;

// Returns a copy, so the position stays valid when further nodes are added.
json positionOf(GraphJson& graph, const std::string& name) { return graph.findNode(name).at("ui"); }

TEST(AddNode, PlacesNewNodesRightOfTheRightmost) {
    GraphJson graph = parseGraphJson("");
    EXPECT_EQ(graph.addNode("Clump"), "clump");
    EXPECT_EQ(positionOf(graph, "clump").dump(), R"({"x":0.0,"y":0.0})");
    graph.addNode("Clump");
    EXPECT_EQ(positionOf(graph, "clump1").dump(), R"({"x":240.0,"y":0.0})");
    // The two coordinates are filled in separately: x is left out and becomes 240 + 240 = 480,
    // while the given y of 35 is kept.
    graph.addNode("Clump", "high", "", std::nullopt, 35.0);
    EXPECT_EQ(positionOf(graph, "high").dump(), R"({"x":480.0,"y":35.0})");
    graph.addNode("Clump", "given", "", -7.5);
    EXPECT_EQ(positionOf(graph, "given").dump(), R"({"x":-7.5,"y":0.0})");

    // The rightmost node counts even when it lies left of zero: -300 + 240 = -60. Its y of 9 is
    // not taken over.
    GraphJson left = parseGraphJson(
        R"({"nodes": [{"name": "a", "ui": {"x": -500}}, {"name": "b", "ui": {"x": -300, "y": 9}}]})");
    left.addNode("Clump");
    EXPECT_EQ(positionOf(left, "clump").dump(), R"({"x":-60.0,"y":0.0})");
    // A node without a usable ui counts as lying at x 0, which is right of -500, so the new node
    // lands at 240.
    GraphJson unplaced = parseGraphJson(
        R"({"nodes": [{"name": "a", "ui": {"x": -500}}, {"name": "b", "ui": 5}, {"name": "c"}]})");
    unplaced.addNode("Clump");
    EXPECT_EQ(positionOf(unplaced, "clump").dump(), R"({"x":240.0,"y":0.0})");
}

TEST(AddNode, WritesACompletedNodeOfItsTypesVersion) {
    // A nodes value that is not an array is replaced by one. The given amount stays the integer 2,
    // and the params left out are filled with their defaults.
    GraphJson graph = parseGraphJson(R"({"nodes": 3})");
    EXPECT_EQ(graph.addNode("Versioned", "v", R"({"amount": 2})", 1.0, 2.0), "v");
    EXPECT_EQ(graph.text(), R"({"nodes":[{"name":"v","params":{"added":0,"affect":1.0,"amount":2},)"
                            R"("type":"Versioned","ui":{"x":1.0,"y":2.0},"version":3}]})");
    // Empty text and an empty object mean the same: amount takes its default of 1.0 as well.
    for (const char* params : {"", "{}"}) {
        GraphJson fresh = parseGraphJson("");
        fresh.addNode("Versioned", "v", params, 1.0, 2.0);
        EXPECT_EQ(fresh.findNode("v").at("params").dump(),
                  R"({"added":0,"affect":1.0,"amount":1.0})");
    }
    // A groom size that changes nothing leaves the params as given.
    for (const double scale :
         {20.0, 20.00001, 0.0, -3.0, std::numeric_limits<double>::infinity()}) {
        // The text must match the graph built without a size. 20.00001 is close enough to 20 to
        // count as equal, and zero, negative and infinite sizes are ignored, not refused.
        GraphJson fresh = parseGraphJson("");
        fresh.addNode("Versioned", "v", R"({"amount": 2})", 1.0, 2.0, scale);
        EXPECT_EQ(fresh.text(), graph.text()) << scale;
    }
}

TEST(AddNode, NamesAreFreshUnlessGiven) {
    GraphJson graph = parseGraphJson("");
    EXPECT_EQ(graph.addNode("Scatter"), "scatter");
    EXPECT_EQ(graph.addNode("Scatter"), "scatter1");
    EXPECT_EQ(graph.addNode("Scatter", "Scatter"), "Scatter") << "names are compared exactly";
    // A name that is given is not numbered to make it free, as a generated one would be; a
    // duplicate is refused.
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.addNode("Scatter", "scatter"); }),
              "a node named 'scatter' exists");
}

TEST(AddNode, RefusalsAppendNothing) {
    struct Case {
        const char* type;
        const char* params;
        const char* message;
    };
    // The type is looked up before the params are parsed, so "Nope" with "[]" reports the type. A
    // single space is refused, although empty text is accepted as no params.
    const Case cases[] = {
        {"Clump", "[]", "a node's params are a JSON object"},
        {"Clump", "null", "a node's params are a JSON object"},
        {"Clump", "{", "a node's params are a JSON object"},
        {"Clump", " ", "a node's params are a JSON object"},
        {"Nope", "[]", "unknown operator type 'Nope'"},
        {"node:x", "{}", "no library node 'x' in the node folders"},
    };
    for (const Case& c : cases) {
        GraphJson graph = parseGraphJson(R"({"version": 1})");
        EXPECT_EQ(refusal(graph, [&](GraphJson& g) { g.addNode(c.type, "", c.params); }),
                  c.message);
        // The graph starts without a nodes key, so a call that created the array before failing
        // would be noticed here.
        EXPECT_FALSE(graph.document().contains("nodes"));
    }
}

// A new seed is chosen only when the params give none and another Scatter already has the default.
// It is then one above the largest seed in use: 0 and 7 give 8, whereas 3 and 7 leave 0 free.
// After the largest int64_t it wraps round to the smallest. A seed written in the params is kept
// even if it is a duplicate.
TEST(AddNode, ASeedOfItsOwnWhenTheDefaultIsTaken) {
    struct Case {
        std::vector<int64_t> existing;
        const char* params;
        int64_t seed;
    };
    // The Scatter's default seed is 0.
    const Case cases[] = {
        {{0, std::numeric_limits<int64_t>::max()}, "", std::numeric_limits<int64_t>::min()},
        {{0, 7}, "", 8},
        {{3, 7}, "", 0},
        {{}, "", 0},
        {{7, 0, -2}, "", 8},
        {{0, 7}, R"({"seed": 0})", 0},
        {{0, 7}, R"({"seed": 4})", 4}};
    for (const Case& c : cases) {
        GraphJson graph = parseGraphJson("");
        // The existing seeds are given explicitly, so these nodes keep them exactly as listed.
        for (const int64_t seed : c.existing)
            graph.addNode("Scatter", "", json{{"seed", seed}}.dump());
        const std::string name = graph.addNode("Scatter", "new", c.params);
        EXPECT_EQ(graph.findNode(name).at("params").at("seed"), c.seed) << c.params;
    }
    // Seeds of other types do not count.
    GraphJson mixed = parseGraphJson(R"({"nodes": [{"name": "n", "type": "Noise"}]})");
    EXPECT_EQ(mixed.findNode(mixed.addNode("Scatter")).at("params").at("seed"), 0);
}

TEST(AddNode, LibraryNodesBecomeCompoundsAndScripts) {
    LibraryNode script = entry("me.clump", R"({"vlnode":1,"id":"me.clump","script":"run"})");
    script.kind = "script";
    script.label = "Hair Clump 2";
    LibraryNode compound =
        entry("me.group", R"({"vlnode":1,"id":"me.group","graph":{"nodes":[]}})");
    compound.label = "3D group";
    const LibraryListing listing(
        {script, compound, entry("me.broken", "", "cannot read 'broken.vlnode': bad")});

    GraphJson graph = parseGraphJson("");
    // The name is made from the label, not the id: its words are joined in camel case. A label
    // that starts with a digit gets "node" in front, so "3D group" becomes node3DGroup.
    EXPECT_EQ(graph.addNode("node:me.clump"), "hairClump2");
    EXPECT_EQ(graph.nodeType("hairClump2"), "Script");
    EXPECT_EQ(graph.findNode("hairClump2").at("params").at("definition").at("script"), "run");
    // The number is appended to the whole name, so the second hairClump2 becomes hairClump21 and
    // not hairClump3.
    EXPECT_EQ(graph.addNode("node:me.clump"), "hairClump21");
    EXPECT_EQ(graph.addNode("node:me.group", "", R"({"definition": {"graph": 1}, "keep": 2})"),
              "node3DGroup");
    const json& group = graph.findNode("node3DGroup");
    EXPECT_EQ(group.at("type"), "Compound");
    EXPECT_EQ(group.at("params").at("definition").dump(),
              R"({"graph":{"nodes":[]},"id":"me.group","vlnode":1})")
        << "the library's definition replaces the given one";
    EXPECT_EQ(group.at("params").at("keep"), 2);
    EXPECT_EQ(graph.addNode("node:me.group", "named"), "named");
    // A listed entry that could not be read is refused with the same message as an id that is not
    // listed.
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.addNode("node:me.broken"); }),
              "no library node 'me.broken' in the node folders");
    EXPECT_EQ(refusal(graph, [](GraphJson& g) { g.addNode("node:me.group", "", "[1]"); }),
              "a node's params are a JSON object");
}

} // namespace
} // namespace velloran
