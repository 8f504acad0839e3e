/*
 * Checks GraphJson::expandCompound, which takes a Compound node out of a graph and puts the nodes
 * of its definition there instead. Most tests build a small outer graph around a definition with
 * withCompound, expand "c", then compare names, places, params, connections and recorded renames
 * with literal values. Inner Input nodes do not survive: what fed the Compound's input is
 * connected straight to what the Input node fed. A refused expansion must leave the rename list as
 * it was. One test collapses and then expands, to see that the document comes back the same.
 */
#include "GraphTestOperators.h"
#include "graph/GraphJson.h"
#include "graph/completeNode.h"
#include "graph/detail/uniqueNames.h"
#include "graph/readGraphJson.h"
#include "graph/writeGraphJson.h"
#include "graphEditFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using edittest::refusal;
using nlohmann::json;
using Names = std::vector<std::string>;
using Renames = std::vector<GraphJson::Rename>;

// A graph holding Compound "c" of that definition at (100, 200), fed by a Scatter "s" and a
// Guides "g" and feeding a Clump "z", with more nodes besides.
GraphJson withCompound(const json& definition, const json& more = json::array(),
                       const json& params = json::object()) {
    // The guides reach "c" from the output named guides of the Split "sp", so a connection with an
    // output key takes part in the rewiring. Nothing here feeds an input called spare.
    json nodes = {
        {{"name", "s"}, {"type", "Scatter"}},
        {{"name", "g"}, {"type", "Guides"}},
        {{"name", "sp"}, {"type", "Split"}},
        {{"name", "c"}, {"type", "Compound"}, {"ui", {{"x", 100}, {"y", 200}}}, {"params", params}},
        {{"name", "z"}, {"type", "Clump"}}};
    // Index 3 is "c", so a node put in before it would send the definition to the wrong node. The
    // definition is added on top of params, which lets a caller pass just the exposed values.
    nodes[3]["params"]["definition"] = definition;
    // Extra nodes follow "z" in document order, and their names are already taken when the
    // expansion picks its own.
    for (const json& node : more)
        nodes.push_back(node);
    return parseGraphJson(json{
        {"nodes", nodes},
        {"connections",
         {{{"from", "s"}, {"to", "c"}, {"input", "strands"}},
          {{"from", "sp"}, {"to", "c"}, {"input", "guides"}, {"output", "guides"}},
          {{"from", "c"}, {"to", "z"}, {"input", "strands"}}}},
        {"output", "c"}}.dump());
}

// An Input node has two names: connections inside the definition use its own one, while
// params.name selects the Compound input it stands for, so "in_s" passes on strands.
json innerInput(const char* name, const char* standsFor) {
    return {{"name", name}, {"type", "Input"}, {"params", {{"name", standsFor}}}};
}

// Two inputs, each through its own Input node to its own inner node; one unfed input.
json twoInputDefinition() {
    // Node order matters: "mix" is at index 5, counting the Input nodes, and has no ui, so its
    // place comes from that index. "clump" and "Clump" differ only in the case of the first
    // letter, which makes them compete for one name. "in_spare" feeds two inputs, and both
    // connections vanish when nothing feeds spare.
    return {
        {"inputs",
         {{{"name", "strands"}}, {{"name", "guides"}, {"type", "Guides"}}, {{"name", "spare"}}}},
        {"graph",
         {{"output", "mix"},
          {"nodes",
           {innerInput("in_s", "strands"),
            {{"name", "clump"}, {"type", "Clump"}, {"ui", {{"x", 0}, {"y", 0}}}},
            {{"name", "Clump"}, {"type", "Interpolate"}, {"ui", {{"x", 20}, {"y", 40}}}},
            innerInput("in_g", "guides"),
            innerInput("in_spare", "spare"),
            {{"name", "mix"}, {"type", "Merge"}}}},
          {"connections",
           {{{"from", "in_s"}, {"to", "clump"}, {"input", "strands"}},
            {{"from", "in_g"}, {"to", "Clump"}, {"input", "guides"}},
            {{"from", "in_spare"}, {"to", "Clump"}, {"input", "strands"}},
            {{"from", "in_spare"}, {"to", "clump"}, {"input", "centers"}},
            {{"from", "clump"}, {"to", "mix"}, {"input", "strands"}},
            {{"from", "Clump"}, {"to", "mix"}, {"input", "more"}}}}}}};
}

TEST(ExpandCompound, PutsTheInnerNodesInItsPlaceRewired) {
    const json more = {{{"name", "clump"}, {"type", "Clump"}},
                       {{"name", "clump1"}, {"type", "Clump"}}};
    GraphJson graph = withCompound(twoInputDefinition(), more);
    // With clump and clump1 taken outside, "clump" becomes clump2. "Clump" is lowered first and,
    // clump2 now being taken as well, becomes clump3. The names come back in definition order.
    EXPECT_EQ(graph.expandCompound("c"), (Names{"clump2", "clump3", "mix"}));
    // "c" leaves its slot between "sp" and "z", and the new nodes are appended after the existing
    // ones.
    EXPECT_EQ(graph.nodeNames(),
              (Names{"s", "g", "sp", "z", "clump", "clump1", "clump2", "clump3", "mix"}));
    // The placed nodes at (0, 0) and (20, 40) have their centre at (10, 20). That centre lands on
    // the Compound's (100, 200), so both move by (90, 180).
    EXPECT_EQ(graph.findNode("clump2").at("ui").dump(), R"({"x":90.0,"y":180.0})");
    EXPECT_EQ(graph.findNode("clump3").at("ui").dump(), R"({"x":110.0,"y":220.0})");
    // A node without a place is put 40 further in x and y per index, starting from the Compound:
    // 100 + 5 * 40 = 300 and 200 + 5 * 40 = 400.
    EXPECT_EQ(graph.findNode("mix").at("ui").dump(), R"({"x":300.0,"y":400.0})")
        << "the unplaced node at index 5";
    // The definition gives "mix" no params, yet the expanded node has an empty object.
    EXPECT_EQ(graph.findNode("mix").at("params"), json::object());
    // The inner connections come in definition order, with "in_s" and "in_g" replaced by what fed
    // them. The connection that left the Compound follows, now starting at "mix".
    EXPECT_EQ(
        graph.connectionsView().dump(),
        R"([{"from":"s","input":"strands","to":"clump2"},)"
        R"({"from":"sp","input":"guides","output":"guides","to":"clump3"},)"
        R"({"from":"clump2","input":"strands","to":"mix"},{"from":"clump3","input":"more","to":"mix"},)"
        R"({"from":"mix","input":"strands","to":"z"}])");
    // The Compound was the graph's output, so its inner output node takes over that role.
    EXPECT_EQ(graph.outputNode(), "mix");
    // The old names are paths under the Compound. "mix" is recorded although its own name did not
    // change, because its path did.
    EXPECT_EQ(graph.createdNames(),
              (Renames{{"c/clump", "clump2"}, {"c/Clump", "clump3"}, {"c/mix", "mix"}}));

    // With no clump outside, the first inner node keeps its name and the lowered second one takes
    // clump1.
    GraphJson fresh = withCompound(twoInputDefinition());
    EXPECT_EQ(fresh.expandCompound("c"), (Names{"clump", "clump1", "mix"}));
}

TEST(ExpandCompound, PlacesEveryNodeAroundTheCompound) {
    // "n" has no ui, so it does not count towards the centre of "a" and "b", which stays (10, 20).
    // At index 2 it goes to 100 + 2 * 40 = 180 and 200 + 2 * 40 = 280.
    const json definition = {{"graph",
                              {{"output", "a"},
                               {"nodes",
                                {{{"name", "a"}, {"type", "Clump"}, {"ui", {{"x", 0}, {"y", 0}}}},
                                 {{"name", "b"}, {"type", "Clump"}, {"ui", {{"x", 20}, {"y", 40}}}},
                                 {{"name", "n"}, {"type", "Clump"}}}}}}};
    GraphJson graph = withCompound(definition);
    graph.expandCompound("c");
    EXPECT_EQ(graph.findNode("a").at("ui").dump(), R"({"x":90.0,"y":180.0})");
    EXPECT_EQ(graph.findNode("b").at("ui").dump(), R"({"x":110.0,"y":220.0})");
    EXPECT_EQ(graph.findNode("n").at("ui").dump(), R"({"x":180.0,"y":280.0})");
}

TEST(ExpandCompound, ExposedValuesGoToTheirInnerNodes) {
    // An expose entry leads from a Compound param to "node.param". "whole" has no dot, so its
    // value goes to a param with an empty name. "unset" is given no value, so the inner 0.2 stays.
    // "odd" leads to a number instead of a string, and its value ends up nowhere.
    const json definition = {
        {"expose",
         {{"radius", "clump1.radius"},
          {"whole", "clump1"},
          {"unset", "clump1.amount"},
          {"odd", 4}}},
        {"graph",
         {{"output", "clump1"},
          {"nodes",
           {{{"name", "clump1"}, {"type", "Clump"}, {"params", {{"radius", 0.1}, {"amount", 0.2}}}},
            {{"name", "clump1"}, {"type", "Clump"}, {"params", 5}}}}}}};
    GraphJson graph =
        withCompound(definition, json::array(), {{"radius", 0.3}, {"whole", 1}, {"odd", 2}});
    // The suffix is added to the whole name, digits included, so the second "clump1" becomes
    // clump11 and not clump2.
    EXPECT_EQ(graph.expandCompound("c"), (Names{"clump1", "clump11"}));
    EXPECT_EQ(graph.findNode("clump1").at("params").dump(), R"({"":1,"amount":0.2,"radius":0.3})");
    // Both nodes called "clump1" in the definition receive the exposed values. The second one's
    // params were 5, not an object, so they give way to an object with just those values.
    EXPECT_EQ(graph.findNode("clump11").at("params").dump(), R"({"":1,"radius":0.3})");
}

TEST(ExpandCompound, RefusalsChangeNothing) {
    // These definitions have no inputs list. Input nodes are still matched by the name they stand
    // for, as the last case shows with guides.
    const auto graphOf = [](const json& inner) { return withCompound({{"graph", inner}}); };
    struct Case {
        GraphJson graph;
        const char* node;
        const char* message;
    };
    // An output that is an Input node counts as no output, and a link into an Input node as a link
    // to a missing node, since Input nodes do not survive. The last message names sp.guides
    // instead of "in" because the ports are checked on the rewired connection.
    Case cases[] = {
        {graphOf({{"output", "a"}, {"nodes", {{{"name", "a"}, {"type", "Clump"}}}}}), "x",
         "no node named 'x'"},
        {graphOf({{"output", "a"}}), "s", "s is not a Compound"},
        {graphOf({{"output", "in"}, {"nodes", {innerInput("in", "strands")}}}), "c",
         "c has no output node inside"},
        {graphOf({{"output", "a"}}), "c", "c has no output node inside"},
        {graphOf({{"output", "a"}, {"nodes", {{{"name", "a"}, {"type", "Gone"}}}}}), "c",
         "unknown operator type 'Gone'"},
        {graphOf({{"output", "a"},
                  {"nodes", {{{"name", "a"}, {"type", "Clump"}}, innerInput("in", "strands")}},
                  {"connections", {{{"from", "a"}, {"to", "in"}, {"input", "x"}}}}}),
         "c", "c links a to a node it does not hold (in)"},
        {graphOf({{"output", "a"},
                  {"nodes", {{{"name", "a"}, {"type", "Clump"}}}},
                  {"connections", {{{"from", "a"}, {"to", "b"}, {"input", "x"}}}}}),
         "c", "c links a to a node it does not hold (b)"},
        // A wiring the ports refuse: guides into a Clump's strands.
        {graphOf({{"output", "a"},
                  {"nodes", {{{"name", "a"}, {"type", "Clump"}}, innerInput("in", "guides")}},
                  {"connections", {{{"from", "in"}, {"to", "a"}, {"input", "strands"}}}}}),
         "c", "cannot connect sp.guides (it gives guides) to a.strands (it takes strands)"},
    };
    for (Case& c : cases) {
        // A rename that is there beforehand lets the check below catch both a list that was
        // cleared and one that kept entries from a half-done expansion.
        c.graph.createdNames().emplace_back("earlier", "rename");
        EXPECT_EQ(refusal(c.graph, [&](GraphJson& g) { g.expandCompound(c.node); }), c.message);
        EXPECT_EQ(c.graph.createdNames(), (Renames{{"earlier", "rename"}}));
    }
}

// A later inner connection into an input replaces the earlier one, as connecting does.
TEST(ExpandCompound, InnerConnectionsReplaceLikeConnecting) {
    // The third connection enters m.strands like the first, so the link from "a" is dropped and
    // the one from "b" is added in its own turn. The link into m.more stays, being another input.
    const json definition = {{"graph",
                              {{"output", "m"},
                               {"nodes",
                                {{{"name", "a"}, {"type", "Clump"}},
                                 {{"name", "b"}, {"type", "Clump"}},
                                 {{"name", "m"}, {"type", "Merge"}}}},
                               {"connections",
                                {{{"from", "a"}, {"to", "m"}, {"input", "strands"}},
                                 {{"from", "b"}, {"to", "m"}, {"input", "more"}},
                                 {{"from", "b"}, {"to", "m"}, {"input", "strands"}},
                                 {{"from", "a"}, {"to", "b"}, {"input", "strands"}}}}}}};
    GraphJson graph = withCompound(definition);
    graph.expandCompound("c");
    // There is no Input node inside, so the links from "s" and "sp" have nowhere to go and
    // disappear with the Compound.
    EXPECT_EQ(
        graph.connectionsView().dump(),
        R"([{"from":"b","input":"more","to":"m"},{"from":"b","input":"strands","to":"m"},)"
        R"({"from":"a","input":"strands","to":"b"},{"from":"m","input":"strands","to":"z"}])");
    // A wiring that closes a cycle inside is refused like any other connection.
    json looped = definition;
    // The loop runs from "a" to "b" to "m" and back to "a". This link is added last, when the
    // others are in place, so it is the one the message names.
    looped["graph"]["connections"].push_back({{"from", "m"}, {"to", "a"}, {"input", "strands"}});
    GraphJson loop = withCompound(looped);
    EXPECT_EQ(refusal(loop, [](GraphJson& g) { g.expandCompound("c"); }),
              "connecting m to a would create a cycle");
}

TEST(ExpandCompound, KeepsTheRenamesMadeBefore) {
    GraphJson graph = withCompound(twoInputDefinition());
    // This rename is the first entry. The expansion must add its own after it, so that a reader
    // can follow the renames in order.
    graph.renameNode("z", "zz");
    graph.expandCompound("c");
    EXPECT_EQ(
        graph.createdNames(),
        (Renames{{"z", "zz"}, {"c/clump", "clump"}, {"c/Clump", "clump1"}, {"c/mix", "mix"}}));
}

TEST(ExpandCompound, FreeNamesLowerTheFirstLetterOnly) {
    // The third name starts with the UTF-8 bytes of a capital A with umlaut. Its first byte lies
    // outside A-Z, so it keeps its case and gets a number only because it is taken.
    const std::set<std::string> taken = {"clump", "clump1", "\xC3\x84rm"};
    EXPECT_EQ(detail::uniqueNameAmong(taken, "clump"), "clump2");
    // The letter is lowered before the lookup, so "Clump" collides with clump and clump1 although
    // "Clump" itself is not in the set.
    EXPECT_EQ(detail::uniqueNameAmong(taken, "Clump"), "clump2");
    EXPECT_EQ(detail::uniqueNameAmong(taken, "Noise"), "noise");
    EXPECT_EQ(detail::uniqueNameAmong(taken, "\xC3\x84rm"), "\xC3\x84rm1")
        << "only A-Z are lowered";
    // An empty name has no letter to lower. It comes back as it is when free, and as the bare
    // number when taken.
    EXPECT_EQ(detail::uniqueNameAmong({}, ""), "");
    EXPECT_EQ(detail::uniqueNameAmong({""}, ""), "1");
}

// Collapsing and expanding again gives the graph back, and the renames lead each node home.
TEST(ExpandCompound, UndoesACollapse) {
    GraphJson graph = parseGraphJson(normalizeGraphText(R"({"nodes": [
        {"name": "g", "type": "Guides", "ui": {"x": -100, "y": 0}},
        {"name": "a", "type": "Scatter", "ui": {"x": 0, "y": 0}},
        {"name": "b", "type": "Interpolate", "ui": {"x": 100, "y": 50}},
        {"name": "n", "type": "Noise", "ui": {"x": 200, "y": 100}},
        {"name": "z", "type": "Clump", "ui": {"x": 300, "y": 0}}],
        "connections": [{"from": "a", "to": "b", "input": "strands"},
        {"from": "g", "to": "b", "input": "guides"}, {"from": "b", "to": "n", "input": "strands"},
        {"from": "n", "to": "z", "input": "strands"}, {"from": "a", "to": "z", "input": "centers"}],
        "output": "z"})"));
    // Both texts go through the same parse and write, so the later comparison is between documents
    // in one form, ui places included.
    const std::string before = writeGraphJson(parseGraphDocument(graph.text()));
    // Only "g" stays outside, and it comes first in the document, so the nodes that the expansion
    // appends end up in their original order.
    const std::string compound = graph.collapseToCompound({"a", "b", "n", "z"});
    const std::vector<std::string> names = graph.expandCompound(compound);
    EXPECT_EQ(names, (Names{"a", "b", "n", "z"}));
    EXPECT_EQ(writeGraphJson(parseGraphDocument(graph.text())), before);
    const Renames& renames = graph.createdNames();
    // The size is asserted because the loop reads up to index 7. The first four entries come from
    // the collapse and the last four from the expansion: "a" becomes compound/a at index 0 and "a"
    // again at index 4.
    ASSERT_EQ(renames.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(renames[i], (GraphJson::Rename{names[i], "compound/" + names[i]}));
        EXPECT_EQ(renames[i + 4], (GraphJson::Rename{"compound/" + names[i], names[i]}));
    }
}

} // namespace
} // namespace velloran
