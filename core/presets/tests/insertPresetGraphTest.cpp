/*
 * Checks how insertPresetGraph puts a preset's look, the nodes between its source of strands and
 * its Output, into a target graph as one Compound node. The helpers keep the checks short:
 * lookPreset builds the preset that tests then break or vary by index, insertionError turns a
 * refusal into its message, and connectionTexts and nodeNames flatten lists into strings that can
 * be compared whole. Apart from the refusals, the tests work on the returned text, mostly by
 * parsing it again and reading the Compound's definition, the outer links or the node positions.
 */
#include "presets/insertPresetGraph.h"

#include "graph/defaultGraphText.h"
#include "presetGraphFixtures.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

using presettest::node;
using Json = nlohmann::ordered_json;

// Builds a link without an "output" key. A test that needs a named output writes the object out by
// hand, because such a link is rewired differently.
Json link(const std::string& from, const std::string& to, const std::string& input) {
    return Json{{"from", from}, {"to", to}, {"input", input}};
}

// A look between Interpolate and the Output: a clump, a noise whose amplitude a field drives,
// and two collides that read the scalp three times; the scalp also feeds the Interpolate.
Json lookPreset() {
    // Tests address these lists by index, so the order matters: nodes[0] is the scalp, nodes[3]
    // the clump and nodes[8] the Output; connections[2] is interp->clump, [3] is clump->noise and
    // [10] is collide2->output. An entry added in between would make those tests alter another
    // node or link. "backdrops" and "controls" are here to prove that they stay behind.
    return Json{
        {"version", 1},
        {"size", 10},
        {"nodes",
         {node("scalp", "Scalp"), node("guides", "Guides"), node("interp", "Interpolate"),
          node("clump", "Clump", {{"params", {{"strength", 0.7}}}}), node("field", "FieldNoise"),
          node("noise", "Noise", {{"paramInputs", {"amplitude"}}}), node("collide1", "Collide"),
          node("collide2", "Collide"), node("output", "Output")}},
        {"connections",
         {link("guides", "interp", "guides"), link("scalp", "interp", "scalp"),
          link("interp", "clump", "strands"), link("clump", "noise", "strands"),
          link("field", "noise", "amplitude"), link("noise", "collide1", "strands"),
          link("scalp", "collide1", "scalp"), link("scalp", "collide1", "collider"),
          link("collide1", "collide2", "strands"), link("scalp", "collide2", "scalp"),
          link("collide2", "output", "strands")}},
        {"output", "output"},
        {"backdrops", {{{"title", "left behind"}}}},
        {"controls", {{"ctl_a", 1}}}};
}

// The pointer leads into `graph`, so it is valid only as long as that graph lives; a temporary
// graph will do only within the same full expression. A node without a name counts as "".
const Json* findNode(const Json& graph, const std::string& name) {
    for (const Json& node : graph.at("nodes"))
        if (node.value("name", "") == name)
            return &node;
    return nullptr;
}

// Writes each link as from->to.input and adds a named output in brackets, as in
// "split->width.strands (b)". List order is kept, so comparisons also pin the order in which links
// are stored.
std::vector<std::string> connectionTexts(const Json& connections) {
    std::vector<std::string> texts;
    for (const Json& c : connections)
        texts.push_back(c.value("from", "") + "->" + c.value("to", "") + "." +
                        c.value("input", "") +
                        (c.contains("output") ? " (" + c["output"].get<std::string>() + ")" : ""));
    return texts;
}

// Returns a copy because the parsed graph dies with the call. If no node has the name, the check
// fails and a null Json comes back, so the caller's next at() throws and ends that test instead of
// a null pointer being followed.
Json compoundOf(const std::string& text, const std::string& name) {
    const Json graph = Json::parse(text);
    const Json* compound = findNode(graph, name);
    EXPECT_NE(compound, nullptr) << name;
    return compound != nullptr ? *compound : Json();
}

std::vector<std::string> nodeNames(const Json& nodes) {
    std::vector<std::string> names;
    for (const Json& node : nodes)
        names.push_back(node.value("name", ""));
    return names;
}

// A preset given as a JSON string is passed on as raw text, which allows presets that are no
// objects; any other value is dumped first. Only std::runtime_error is caught: nlohmann's
// exceptions do not derive from it, so one that leaks out fails the test. An insertion that
// succeeds gives "no error", which matches no expected message.
std::string insertionError(const std::string& graphText, const Json& preset,
                           const std::string& anchor = {}) {
    try {
        insertPresetGraph(graphText, preset.is_string() ? preset.get<std::string>() : preset.dump(),
                          20.0, anchor, "");
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

using Texts = std::vector<std::string>;

TEST(InsertPresetGraph, InsertsTheLookAsOneCompoundBeforeTheOutput) {
    std::string created;
    const std::string text =
        insertPresetGraph(defaultGraphText(), lookPreset().dump(), 20.0, "", "Soft", &created);
    EXPECT_EQ(created, "soft");
    const Json compound = compoundOf(text, "soft");
    EXPECT_EQ(compound.at("type"), "Compound");
    // Its anchor has no place, so neither has it: the view lays it out by its links, where a
    // place of its own would cover the node laid out there.
    EXPECT_FALSE(compound.contains("ui")) << compound.at("ui").dump();
    const Json& definition = compound.at("params").at("definition");
    // The inner graph has no Output node of its own; its "output" names the last look node,
    // collide2. "strands" stands in for the link that came from interp, then the look nodes follow
    // in preset order, then the scalp input. guides, interp and output are left out.
    const Json& inner = definition.at("graph");
    EXPECT_EQ(inner.at("output"), "collide2");
    EXPECT_EQ(inner.at("version"), 1);
    EXPECT_EQ(nodeNames(inner.at("nodes")),
              (Texts{"strands", "clump", "field", "noise", "collide1", "collide2", "scalp"}));
    EXPECT_EQ(findNode(inner, "scalp")->at("params").dump(), R"({"name":"scalp","type":"Mesh"})");
    EXPECT_EQ(findNode(inner, "noise")->at("paramInputs").dump(), R"(["amplitude"])");
    // The scalp, read three times, is one input.
    EXPECT_EQ(definition.at("inputs").dump(),
              R"([{"name":"strands","type":"Strands"},{"name":"scalp","type":"Mesh"}])");
    EXPECT_EQ(connectionTexts(inner.at("connections")),
              (Texts{"strands->clump.strands", "clump->noise.strands", "field->noise.amplitude",
                     "noise->collide1.strands", "scalp->collide1.scalp", "scalp->collide1.collider",
                     "collide1->collide2.strands", "scalp->collide2.scalp"}));
    // The look node types first; the noise's amplitude is an input, so its frequency shows.
    EXPECT_EQ(definition.at("expose").dump(),
              R"({"collide2Offset":"collide2.offset","frequency":"noise.frequency",)"
              R"("offset":"collide1.offset","strength":"clump.strength"})");
    // The value set on the inner clump appears as the Compound's own param, under the key that
    // "expose" maps to clump.strength.
    EXPECT_EQ(compound.at("params").at("strength"), 0.7);
    const Json graph = Json::parse(text);
    const Texts outer = connectionTexts(graph.at("connections"));
    // New links go to the end of the list, so the last three show the whole rewiring: resample,
    // which fed the Output before, now feeds soft, and soft feeds the Output. The scalp input is
    // fed by the target graph's own scalp.
    EXPECT_EQ(Texts(outer.end() - 3, outer.end()),
              (Texts{"soft->output.strands", "resample->soft.strands", "scalp->soft.scalp"}));
    // Nothing else of the preset reaches the graph.
    EXPECT_FALSE(graph.contains("backdrops"));
    EXPECT_FALSE(graph.contains("controls"));
    // Exactly one node is added: the preset's scalp, guides, interp and Output are not copied next
    // to the Compound.
    EXPECT_EQ(graph.at("nodes").size(), Json::parse(defaultGraphText()).at("nodes").size() + 1);
}

// A look's Compound gives the strands its chain gives: a second look can follow it.
TEST(InsertPresetGraph, ASecondLookGoesAfterTheFirst) {
    std::string first;
    const std::string once =
        insertPresetGraph(defaultGraphText(), lookPreset().dump(), 20.0, "", "Soft", &first);
    std::string second;
    const std::string twice =
        insertPresetGraph(once, lookPreset().dump(), 20.0, first, "Soft", &second);
    // The first look already holds the name soft, so the second gets a number appended.
    EXPECT_EQ(second, "soft1");
    const Texts links = connectionTexts(Json::parse(twice).at("connections"));
    EXPECT_NE(std::find(links.begin(), links.end(), "soft->soft1.strands"), links.end());
    EXPECT_NE(std::find(links.begin(), links.end(), "soft1->output.strands"), links.end());
}

// Each variant changes lookPreset just enough to reach one refusal; the rows of the table then
// pair it with a target graph and an anchor.
TEST(InsertPresetGraph, RefusesWithTheFirstReasonThatApplies) {
    const std::string target = defaultGraphText();
    Json noOutput = lookPreset();
    // Both the key and the node have to go: with only the key removed, the last Output node would
    // be used.
    noOutput.erase("output");
    noOutput["nodes"].erase(8);
    Json missingOutput = lookPreset();
    // The Output node is still in the list here, yet it is not used in place of a name that
    // matches nothing.
    missingOutput["output"] = "ghost";
    Json unfed = lookPreset();
    unfed["connections"].erase(10);
    Json sourceFed = lookPreset();
    // The Output now reads straight from interp, the source, so no node is left between the two.
    sourceFed["connections"][10]["from"] = "interp";
    Json strandsInLook = lookPreset();
    // The clump is renamed together with the two links that touch it, so the chain stays whole and
    // the name clash is the only fault.
    strandsInLook["nodes"][3]["name"] = "strands";
    strandsInLook["connections"][2]["to"] = "strands";
    strandsInLook["connections"][3]["from"] = "strands";
    Json strandsOutside = lookPreset();
    // Here the clash comes from outside the look: the scalp would become an input named strands,
    // beside the strands input that the look always has.
    strandsOutside["nodes"][0]["name"] = "strands";
    for (Json& connection : strandsOutside["connections"])
        if (connection["from"] == "scalp")
            connection["from"] = "strands";
    const Json noFeed = {{"nodes", {node("output", "Output")}}, {"output", "output"}};
    const Json noScalp = {{"nodes", {node("interp", "Interpolate"), node("output", "Output")}},
                          {"connections", {link("interp", "output", "strands")}},
                          {"output", "output"}};
    // Rows with two faults show the order of the checks: target "[1]" with missingOutput still
    // reports the preset's Output, so that is settled before the target is judged. A target
    // holding an Output node but no "output" key is refused when no anchor is given, although a
    // preset in that state falls back to its last Output node.
    const struct {
        std::string target;
        Json preset;
        std::string anchor;
        std::string message;
    } cases[] = {
        {target, Json("[]"), "", "the preset is not a JSON object"},
        {target, noOutput, "", "the preset has no Output node"},
        {"[1]", missingOutput, "", "the preset has no Output node"},
        {target, unfed, "", "nothing feeds the preset's Output"},
        {target, sourceFed, "",
         "the preset has no look nodes between its sources and its Output to insert"},
        {target, strandsInLook, "",
         "the preset's look has a node named strands, which its input needs"},
        {target, strandsOutside, "",
         "the preset's look reads a node named strands, which its input needs"},
        {"[1]", lookPreset(), "", "the preset is not a JSON object"},
        {R"({"nodes":[{"name":"o","type":"Output"}]})", lookPreset(), "",
         "the graph has no Output to insert before: pick a node to insert after"},
        {noFeed.dump(), lookPreset(), "output",
         "nothing feeds the graph's Output: pick a node to insert after"},
        {target, lookPreset(), "ghost", "no node named ghost to insert after"},
        {target, lookPreset(), "guides", "guides gives no strands to insert the look after"},
        {noScalp.dump(), lookPreset(), "",
         "the preset's look reads a Scalp node (scalp) this graph has none of"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insertionError(c.target, c.preset, c.anchor), c.message) << c.message;
}

TEST(InsertPresetGraph, FindsTheOutputAndTheSourceOfThePreset) {
    // Without "output" the last Output node is the preset's.
    Json twoOutputs = lookPreset();
    // The extra Output stands first and reads from interp. Had it been chosen, no look nodes would
    // lie between source and Output and the insertion would be refused; collide2 as inner output
    // proves that the later one won.
    twoOutputs.erase("output");
    twoOutputs["nodes"].insert(twoOutputs["nodes"].begin(), node("early", "Output"));
    twoOutputs["connections"].push_back(link("interp", "early", "strands"));
    const Json early = compoundOf(
        insertPresetGraph(defaultGraphText(), twoOutputs.dump(), {}, "", "", nullptr), "look");
    EXPECT_EQ(early.at("params").at("definition").at("graph").at("output"), "collide2");
    // A walk that meets a node fed no strands takes it as the source; the scalp then feeds only
    // the look and lies inside it.
    Json unfedClump = lookPreset();
    // Removes interp->clump. Walking back from the Output now ends at the clump, which becomes the
    // source and so stays out of the Compound.
    unfedClump["connections"].erase(2);
    const Json walk =
        compoundOf(insertPresetGraph(defaultGraphText(), unfedClump.dump(), {}, "", ""), "look");
    const Json& inner = walk.at("params").at("definition").at("graph");
    // With the scalp inside, it keeps its place in preset order, ahead of field, instead of being
    // added at the end as an input. That leaves strands as the only input.
    EXPECT_EQ(nodeNames(inner.at("nodes")),
              (Texts{"strands", "scalp", "field", "noise", "collide1", "collide2"}));
    EXPECT_EQ(connectionTexts(inner.at("connections")).at(0), "strands->noise.strands");
    EXPECT_EQ(walk.at("params").at("definition").at("inputs").size(), 1u);
}

// The picked node is length at x 100, y 50. The look is placed 240 to its right at the same
// height, and nodes further right than the picked one move by the same 240.
TEST(InsertPresetGraph, MakesRoomRightOfThePickedNode) {
    Json target = Json::parse(defaultGraphText());
    const std::pair<const char*, double> xs[] = {
        {"interpolate", 100.0}, {"length", 100.0}, {"noise", 150.0}, {"width", 300.0}};
    for (const auto& [name, x] : xs)
        for (Json& n : target["nodes"])
            if (n["name"] == name)
                n["ui"] = {{"x", x}, {"y", name == std::string("length") ? 50.0 : 0.0}};
    const Json graph = Json::parse(
        insertPresetGraph(target.dump(), lookPreset().dump(), 20.0, "length", "", nullptr));
    // interpolate shares the picked node's x of 100 and stays: only a greater x is moved.
    EXPECT_EQ(findNode(graph, "interpolate")->at("ui").at("x"), 100.0);
    EXPECT_EQ(findNode(graph, "length")->at("ui").at("x"), 100.0);
    // 150 + 240 = 390, and for width 300 + 240 = 540, so the distance between the two is kept.
    EXPECT_EQ(findNode(graph, "noise")->at("ui").at("x"), 390.0);
    EXPECT_EQ(findNode(graph, "width")->at("ui").at("x"), 540.0);
    // A node without a place is not given one by the shift.
    EXPECT_FALSE(findNode(graph, "color")->contains("ui"));
    EXPECT_EQ(findNode(graph, "look")->at("ui").dump(), R"({"x":340.0,"y":50.0})");
    const Texts connections = connectionTexts(graph.at("connections"));
    EXPECT_EQ(std::count(connections.begin(), connections.end(), "look->noise.strands"), 1);
    EXPECT_EQ(std::count(connections.begin(), connections.end(), "length->look.strands"), 1);
    // Picking the Output is picking nothing.
    EXPECT_EQ(insertPresetGraph(defaultGraphText(), lookPreset().dump(), 20.0, "output", ""),
              insertPresetGraph(defaultGraphText(), lookPreset().dump(), 20.0, "", ""));
}

// split feeds noise through its plain link and width through the output named b. Only the plain
// link carries the strands that the look takes over, so width keeps reading from split. The moved
// link leaves its old position and is added at the end, followed by the look's own inputs.
TEST(InsertPresetGraph, MovesOnlyTheConsumersOfTheAnchorsStrands) {
    const Json target = {
        {"nodes",
         {node("scalp", "Scalp"), node("interp", "Interpolate"), node("split", "Split"),
          node("noise", "Noise"), node("width", "Width"), node("output", "Output")}},
        {"connections",
         {link("interp", "split", "strands"), link("split", "noise", "strands"),
          Json{{"from", "split"}, {"to", "width"}, {"input", "strands"}, {"output", "b"}},
          link("noise", "output", "strands")}},
        {"output", "output"}};
    const Texts connections = connectionTexts(Json::parse(insertPresetGraph(
        target.dump(), lookPreset().dump(), 20.0, "split", "", nullptr))["connections"]);
    EXPECT_EQ(connections,
              (Texts{"interp->split.strands", "split->width.strands (b)", "noise->output.strands",
                     "look->noise.strands", "split->look.strands", "scalp->look.scalp"}));
}

TEST(InsertPresetGraph, NamesEachInsertionApartAndHonoursAnEmptyExposedList) {
    Json preset = lookPreset();
    // An empty list is a choice to expose nothing and differs from a missing "exposed", where the
    // params to expose are picked for the preset.
    preset["exposed"] = Json::array();
    const std::string once = insertPresetGraph(defaultGraphText(), preset.dump(), {}, "", "");
    std::string created;
    // The look ends in Curves nodes, so the next one goes after a named Strands node.
    const std::string twice = insertPresetGraph(once, preset.dump(), {}, "resample", "", &created);
    // No name was passed, so "look" is the base; the first insertion holds it already.
    EXPECT_EQ(created, "look1");
    const Json compound = compoundOf(twice, "look1");
    EXPECT_TRUE(compound.at("params").at("definition").at("expose").empty());
    // No exposed params: the definition and the completed "repeat" alone.
    Texts keys;
    const Json& params = compound.at("params");
    for (auto it = params.begin(); it != params.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (Texts{"definition", "repeat"}));
    // Inserting the second look at resample leaves the first one in the graph.
    EXPECT_NE(findNode(Json::parse(twice), "look"), nullptr);
}

} // namespace
} // namespace velloran
