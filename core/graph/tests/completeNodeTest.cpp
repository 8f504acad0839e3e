/*
 * Checks how stored nodes are filled in and how whole graphs are rewritten. The first tests pass
 * one JSON node through completeNode and compare the result with the operator catalogue, then
 * follow it down through nested Compound definitions. The later ones handle whole graphs:
 * normalizeGraphText turns text into completed text, while tidyLayout and reconnectAll edit a
 * parsed GraphJson in place. Where dumped text is compared, member order counts, and
 * nlohmann::json writes object keys sorted whatever order the input had.
 */
#include "graph/completeNode.h"

#include "GraphTestOperators.h"
#include "graph/GraphJson.h"
#include "graph/operatorCatalogue.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

using graphtest::thrownMessage;
using nlohmann::json;

// Every param of the type at its default.
json defaultsOf(const std::string& type) {
    // Starts as an object because a default json is null: a type without params gives {} here.
    json params = json::object();
    for (const json& spec : operatorDescription(type).at("params"))
        params[spec.at("name").get<std::string>()] = spec.at("default");
    return params;
}

// completeNode edits its argument in place; taking the node by value lets a test keep its own copy
// to compare with.
json completed(json node, int depth = 0) {
    completeNode(node, depth);
    return node;
}

TEST(CompleteNode, AddsTheVersionAndMissingDefaultsOnly) {
    const json plain = completed({{"name", "v"}, {"type", "Versioned"}});
    EXPECT_EQ(plain.at("version"), 3);
    EXPECT_EQ(plain.at("params"), defaultsOf("Versioned"));
    // Both sides of the comparison above come from the catalogue, so a fixed count shows that it
    // did not just match two empty objects.
    EXPECT_EQ(defaultsOf("Versioned").size(), 3u) << "amount, added and affect";

    // Params that are not an object, here 4, are replaced by the full defaults.
    EXPECT_EQ(completed({{"type", "Versioned"}, {"params", 4}}).at("params"),
              defaultsOf("Versioned"));

    // Members already present win, even a version that is text and a param the type does not list;
    // the missing added is still filled in.
    const json kept = completed(
        {{"type", "Versioned"}, {"version", "old"}, {"params", {{"amount", 7}, {"extra", "x"}}}});
    EXPECT_EQ(kept.at("version"), "old");
    EXPECT_EQ(kept.at("params").at("amount"), 7);
    EXPECT_EQ(kept.at("params").at("extra"), "x");
    EXPECT_EQ(kept.at("params").at("added"), 0);

    // Without a known type there are no defaults to look up, so the node comes back as it was.
    // Even the params of 4, replaced for Versioned above, stay.
    for (const json& unknown :
         {json{{"type", "Clmp"}, {"params", 4}}, json{{"name", "n"}}, json(5), json{{"type", ""}}})
        EXPECT_EQ(completed(unknown), unknown) << unknown.dump();
}

TEST(CompleteNode, ScriptsGainTheirDeclaredParams) {
    const auto script = [](json params) {
        return completed(
            {{"type", "Script"},
             {"params", {{"definition", {{"script", "run"}, {"params", std::move(params)}}}}}});
    };
    const json declared =
        script({{{"name", "gain"}, {"default", 2.5}}, {{"name", "bias"}, {"default", true}}});
    EXPECT_EQ(declared.at("params").at("gain"), 2.5);
    EXPECT_EQ(declared.at("params").at("bias"), true);
    // A declaration the script cannot read: none of its params, no error.
    const json failed = script({{{"name", "gain"}, {"default", 2.5}}, {{"default", 1}}});
    // One bad declaration costs the script all its params: the readable gain is not added either,
    // which leaves the definition alone.
    EXPECT_EQ(failed.at("params").size(), 1u) << failed.dump();
    EXPECT_TRUE(failed.at("params").contains("definition"));
}

TEST(CompleteNode, CompletesInsideCompoundDefinitions) {
    // The 3 in the list is no node; completion has to pass over it and still fill in its
    // neighbour.
    const json inner = {{"graph", {{"nodes", {{{"name", "v"}, {"type", "Versioned"}}, 3}}}}};
    const json asObject = completed({{"type", "Compound"}, {"params", {{"definition", inner}}}});
    const json innerNode = asObject.at("params").at("definition").at("graph").at("nodes").at(0);
    EXPECT_EQ(innerNode.at("version"), 3);
    EXPECT_EQ(innerNode.at("params"), defaultsOf("Versioned"));

    const json asText =
        completed({{"type", "Compound"}, {"params", {{"definition", inner.dump(2)}}}});
    EXPECT_EQ(asText.at("params").at("definition"), asObject.at("params").at("definition").dump())
        << "written back as compact text";

    // The second text has a space after its colon that parsing and dumping would remove, so
    // equality shows the text was left exactly as stored.
    for (const char* definition : {"{ not json", R"({"graph": 3})"}) {
        const json node =
            completed({{"type", "Compound"}, {"params", {{"definition", definition}}}});
        EXPECT_EQ(node.at("params").at("definition"), definition);
    }
    EXPECT_EQ(completed({{"type", "Compound"}}).at("params").dump(), R"({"definition":"{}"})");
}

TEST(CompleteNode, FollowsSixteenLevelsOfCompounds) {
    // Seventeen Compounds nested, each level holding a Versioned node beside the next Compound.
    json definition = {{"graph", {{"nodes", {{{"type", "Versioned"}}}}}}};
    // Sixteen wraps plus the outer node below make the seventeen Compounds.
    for (int level = 0; level < 16; ++level)
        definition = {{"graph",
                       {{"nodes",
                         {{{"type", "Versioned"}},
                          {{"type", "Compound"}, {"params", {{"definition", definition}}}}}}}}};
    json node = completed({{"type", "Compound"}, {"params", {{"definition", definition}}}});
    int completedLevels = 0;
    const json* level = &node;
    // Goes down by the second node of each graph, the nested Compound. The nodes were written
    // without a version, so finding one means that level was completed.
    for (int depth = 1; depth <= 17; ++depth) {
        const json& nodes = level->at("params").at("definition").at("graph").at("nodes");
        if (nodes.at(0).contains("version"))
            ++completedLevels;
        // The innermost graph holds a single node, which ends the walk at depth 17.
        if (nodes.size() < 2)
            break;
        level = &nodes.at(1);
    }
    EXPECT_EQ(completedLevels, 16);
}

TEST(CompleteNode, NormalisedTextIsCompleteAndCompact) {
    EXPECT_EQ(normalizeGraphText(""), R"({"nodes":[]})");
    EXPECT_EQ(
        normalizeGraphText(R"({"version": 1, "nodes": [{"type": "Versioned", "name": "v"}]})"),
        R"({"nodes":[{"name":"v","params":{"added":0,"affect":1.0,"amount":1.0},)"
        R"("type":"Versioned","version":3}],"version":1})");
    // A type of the form node:id becomes a Compound whose definition carries the id and, for this
    // one, a single Strands input.
    EXPECT_EQ(
        normalizeGraphText(R"({"nodes": [{"name": "r", "type": "node:ghost.none"}]})"),
        R"({"nodes":[{"name":"r","params":{"definition":{"id":"ghost.none","inputs":)"
        R"([{"name":"strands","type":"Strands"}],"vlnode":1}},"type":"Compound","version":1}]})");
    // Text that parses to something else and text that does not parse give the same message.
    for (const char* text : {"[]", "{"})
        EXPECT_EQ(thrownMessage([&] { normalizeGraphText(text); }),
                  "the graph is not a JSON object");
}

TEST(CompleteNode, TidyingDropsEveryPosition) {
    GraphJson graph = parseGraphJson(R"({"nodes": [{"name": "a", "ui": {"x": 1, "y": 2}}, 7,
        {"name": "b"}], "connections": []})");
    graph.tidyLayout();
    EXPECT_EQ(graph.text(), R"({"connections":[],"nodes":[{"name":"a"},7,{"name":"b"}]})");
    GraphJson empty = parseGraphJson("{}");
    empty.tidyLayout();
    EXPECT_EQ(empty.text(), R"({"nodes":[]})");
}

TEST(CompleteNode, ReconnectingRewritesEveryConnection) {
    // The first connection names out, the first output of Split, which is not stored again; guides
    // is the second output and stays. The order of the connections is kept.
    GraphJson graph = parseGraphJson(R"({"nodes": [{"name": "s", "type": "Split"},
        {"name": "b", "type": "Clump"}, {"name": "t", "type": "ToStrands"}],
        "connections": [{"from": "s", "output": "out", "to": "b", "input": "strands"},
        {"to": "t", "from": "s", "output": "guides", "input": "guides"}]})");
    graph.reconnectAll();
    EXPECT_EQ(graph.connectionsView().dump(),
              R"([{"from":"s","input":"strands","to":"b"},)"
              R"({"from":"s","input":"guides","output":"guides","to":"t"}])");

    GraphJson broken = parseGraphJson(R"({"nodes": [{"name": "s", "type": "Split"},
        {"name": "b", "type": "Clump"}], "connections": [{"from": "s", "to": "b", "input": "strands"},
        {"from": "s", "to": "b", "input": "wrong"}, {"from": "s", "to": "b", "input": "centers"}]})");
    EXPECT_EQ(thrownMessage([&] { broken.reconnectAll(); }), "b has no input 'wrong'");
    // Connections are made again one by one, so the failure at 'wrong' leaves the first in place,
    // while the failing one and the valid one after it are gone.
    EXPECT_EQ(broken.connectionsView().dump(), R"([{"from":"s","input":"strands","to":"b"}])");
}

} // namespace
} // namespace velloran
