/*
 * Checks how preset control values, stored under keys that start with ctl_, are looked up, written
 * into a graph and fitted to another size. findPresetControl does the lookup by name,
 * applyPresetControlsToGraph writes the values into Control nodes, bound params and Expression
 * variables, and readPresetControls gives a preset's controls as JSON text after scaling them.
 * Values that do not fit their place are mostly skipped without an error, so many checks compare
 * whole dumps to show what was left alone.
 */
#include "presets/presetControls.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;

// Callers wrap the nodes in Json::array, because nlohmann may read a bare brace list as an object
// or unwrap a single element.
std::string graphOf(const Json& nodes) { return Json{{"nodes", nodes}}.dump(); }

Json firstNode(const std::string& graphText) { return Json::parse(graphText).at("nodes").at(0); }

TEST(FindPresetControl, FindsTheControlKey) {
    // The bare key len is a decoy: looking up "len" must give the 2 under ctl_len, not the 1. An
    // empty name looks up ctl_ itself.
    const Json controls = {{"len", 1}, {"ctl_len", 2}, {"ctl_", 3}};
    // Stops the test before the next line dereferences a null pointer.
    ASSERT_NE(findPresetControl(controls, "len"), nullptr);
    EXPECT_EQ(*findPresetControl(controls, "len"), 2);
    EXPECT_EQ(*findPresetControl(controls, ""), 3);
    EXPECT_EQ(findPresetControl(controls, "other"), nullptr);
    EXPECT_EQ(findPresetControl(Json::array(), "len"), nullptr);
}

TEST(ApplyPresetControlsToGraph, ControlNodesTakeTheValueAsTheirDefault) {
    // The four nodes are one without params, which answers to the name control, one with a default
    // to replace, one whose value is a vector, and one with no matching value.
    const std::string text = graphOf(
        Json::array({Json{{"type", "Control"}},
                     Json{{"type", "Control"}, {"params", {{"name", "gain"}, {"default", 0.2}}}},
                     Json{{"type", "Control"}, {"params", {{"name", "tint"}}}},
                     Json{{"type", "Control"}, {"params", {{"name", "absent"}}}}}));
    const Json controls = {{"ctl_control", 0.7}, {"ctl_gain", true}, {"ctl_tint", {1, 2, 3}}};
    const Json graph = Json::parse(applyPresetControlsToGraph(text, controls.dump()));
    const Json& nodes = graph.at("nodes");
    // Evaluation reads "default"; "value" stays for the other host.
    EXPECT_EQ(nodes.at(0).at("params").dump(), R"({"value":0.7,"default":0.7})");
    // ordered_json keeps a key where it first stood: the existing default is overwritten in place
    // and value is added after it. The boolean replaces a number, so the old type does not
    // restrict the new one.
    EXPECT_EQ(nodes.at(1).at("params").dump(), R"({"name":"gain","default":true,"value":true})");
    // A Control takes a number or a boolean; the vector under ctl_tint leaves it unchanged.
    EXPECT_EQ(nodes.at(2).at("params").dump(), R"({"name":"tint"})");
    EXPECT_EQ(nodes.at(3).at("params").dump(), R"({"name":"absent"})");
    // A Control without params and without a value gains empty params.
    EXPECT_EQ(applyPresetControlsToGraph(graphOf(Json::array({Json{{"type", "Control"}}})),
                                         R"({"ctl_x":1})"),
              R"({"nodes":[{"type":"Control","params":{}}]})");
}

TEST(ApplyPresetControlsToGraph, ParamControlsTakeValuesOfTheirShape) {
    // A single name binds a number or a boolean. Three names ending in X, Y and Z bind one vector
    // stored under their common stem, so tintX, tintY and tintZ read ctl_tint. The last three
    // entries must be skipped: a vector for a single name, a vector of two numbers for three
    // names, and a name without a value.
    const Json node = {{"name", "n"},
                       {"type", "Noise"},
                       {"params", {{"amplitude", 1}}},
                       {"paramControls",
                        {{"amplitude", "amp"},
                         {"offset", {"tintX", "tintY", "tintZ"}},
                         {"flag", "flag"},
                         {"frequency", "vector"},
                         {"short", {"shortX", "shortY", "shortZ"}},
                         {"missing", "none"}}}};
    const Json controls = {{"ctl_amp", 2.5},
                           {"ctl_tint", {0.1, 0.2, 0.3}},
                           {"ctl_flag", false},
                           {"ctl_vector", {1, 2, 3}},
                           {"ctl_short", {1, 2}}};
    EXPECT_EQ(firstNode(applyPresetControlsToGraph(graphOf(Json::array({node})), controls.dump()))
                  .at("params")
                  .dump(),
              R"({"amplitude":2.5,"offset":[0.1,0.2,0.3],"flag":false})");
    // A number under ctl_tint does not fit a vector entry.
    EXPECT_EQ(
        firstNode(applyPresetControlsToGraph(graphOf(Json::array({node})), R"({"ctl_tint":4})"))
            .at("params")
            .dump(),
        R"({"amplitude":1})");
    // A node other than Control without a params object keeps its bindings unapplied.
    Json bare = node;
    bare.erase("params");
    EXPECT_FALSE(
        firstNode(applyPresetControlsToGraph(graphOf(Json::array({bare})), controls.dump()))
            .contains("params"));
}

TEST(ApplyPresetControlsToGraph, ExpressionVariablesTakeNumbers) {
    // The variables are JSON text inside a string param, not a nested object, so changing one
    // means parsing and writing that text again. The spaces in it reveal whether that happened.
    const std::string variables =
        R"({ "a": {"value": 1, "control": "gain"}, "b": {"value": 2, "control": "on"}, "c": 3 })";
    const Json expression = {{"type", "Expression"},
                             {"params", {{"variables", variables}}},
                             {"paramControls", {{"min", "gain"}}}};
    const Json broken = {{"type", "Expression"},
                         {"params", {{"variables", "not json"}}},
                         {"paramControls", {{"min", "gain"}}}};
    const std::string text = graphOf(Json::array({expression, broken}));
    const Json nodes =
        Json::parse(applyPresetControlsToGraph(text, R"({"ctl_gain":4,"ctl_on":true})"))
            .at("nodes");
    // a takes 4 from gain. b keeps 2 because its control holds a boolean and variables take
    // numbers only; c has no control at all. The rewritten text is compact.
    EXPECT_EQ(nodes.at(0).at("params").at("variables"),
              R"({"a":{"value":4,"control":"gain"},"b":{"value":2,"control":"on"},"c":3})");
    EXPECT_EQ(nodes.at(0).at("params").at("min"), 4);
    // Variables that cannot be parsed are kept as they are and do not stop the node's param
    // bindings: min still becomes 4.
    EXPECT_EQ(nodes.at(1).at("params").dump(), R"({"variables":"not json","min":4})");
    // Untouched variables keep their bytes.
    EXPECT_EQ(Json::parse(applyPresetControlsToGraph(text, R"({"ctl_on":true})"))
                  .at("nodes")
                  .at(0)
                  .at("params")
                  .at("variables"),
              variables);
}

// Controls that are empty, malformed or no object count as no controls and raise no error. The
// graph is still parsed and written again, so its spaces go even when no value changes.
TEST(ApplyPresetControlsToGraph, ControlsThatBindNothingGiveTheGraphCompact) {
    const std::string text =
        "{ \"nodes\": [ {\"type\": \"Control\", \"params\": {\"name\": \"a\"}} ] }";
    const std::string compact = R"({"nodes":[{"type":"Control","params":{"name":"a"}}]})";
    for (const char* controls : {"{}", "", "[1]", "not json", "3", R"({"ctl_b":1})"})
        EXPECT_EQ(applyPresetControlsToGraph(text, controls), compact) << controls;
    // Definitions of Compounds are reached.
    const Json compound = {
        {"type", "Compound"},
        {"params",
         {{"definition",
           {{"graph", {{"nodes", {{{"type", "Control"}, {"params", {{"name", "a"}}}}}}}}}}}}};
    EXPECT_EQ(
        Json::parse(applyPresetControlsToGraph(graphOf(Json::array({compound})), R"({"ctl_a":2})"))
            .at("nodes")
            .at(0)
            .at("params")
            .at("definition")
            .at("graph")
            .at("nodes")
            .at(0)
            .at("params")
            .dump(),
        R"({"name":"a","value":2,"default":2})");
}

// A graph text that is no JSON and one that is JSON but no object give the same message. A
// nlohmann parse error would not be caught here and would fail the test.
TEST(ApplyPresetControlsToGraph, RefusesGraphsThatAreNoObjectsAndBadlyTypedNames) {
    for (const char* text : {"[]", "", "x"}) {
        try {
            applyPresetControlsToGraph(text, R"({"ctl_a":1})");
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "the preset is not a JSON object") << text;
        }
    }
    // A Control name that is not a string is not skipped like an unfitting value; nlohmann's
    // type_error reaches the caller.
    EXPECT_THROW(applyPresetControlsToGraph(
                     graphOf(Json::array({Json{{"type", "Control"}, {"params", {{"name", 3}}}}})),
                     R"({"ctl_a":1})"),
                 Json::type_error);
}

TEST(ReadPresetControls, FitsTheControlsToTheTargetSize) {
    // Noise frequency is per length in world space only.
    const Json noise = {{"name", "n"},
                        {"type", "Noise"},
                        {"params", {{"space", "world"}}},
                        {"paramControls", {{"amplitude", "amp"}, {"frequency", "freq"}}}};
    const Json scatter = {
        {"name", "s"}, {"type", "Scatter"}, {"paramControls", {{"density", "dens"}}}};
    const Json preset = {{"size", 10},
                         {"nodes", {noise, scatter}},
                         {"controls", {{"ctl_amp", 1}, {"ctl_freq", 4}, {"ctl_dens", 80}}}};
    // Going from size 10 to 20 is a factor of 2: amplitude is multiplied, 1 * 2 = 2, the world
    // space frequency is divided, 4 / 2 = 2, and density falls with the square, 80 / 4 = 20.
    EXPECT_EQ(readPresetControls(preset.dump(), 20.0),
              R"({"ctl_amp":2.0,"ctl_freq":2.0,"ctl_dens":20.0})");
    // A size this close to the preset's own counts as equal, so the values pass through unscaled
    // and stay integers.
    EXPECT_EQ(readPresetControls(preset.dump(), 10.000001),
              R"({"ctl_amp":1,"ctl_freq":4,"ctl_dens":80})");
    // Missing controls and controls that are no object both give an empty object; only a preset
    // that is no object throws.
    EXPECT_EQ(readPresetControls(R"({"nodes":[]})", 20.0), "{}");
    EXPECT_EQ(readPresetControls(R"({"controls":[1]})", 20.0), "{}");
    EXPECT_THROW(readPresetControls("[]", 20.0), std::runtime_error);
}

} // namespace
} // namespace velloran
