/*
 * Checks how parseScriptNode turns a script node's JSON into a NodeDefinition, and which message
 * it throws when a rule is broken. The good cases read the definition's fields directly; the bad
 * ones are tables of text and message run through errorOf(). A definition holds its params in
 * three lists matched by index: the specs, the labels and the params handed to the script. The
 * last test covers the helpers isParamName and linearRamp on their own.
 */
#include "graph/parseScriptNode.h"

#include "GraphTestOperators.h"
#include "graph/ParamSpec.h"
#include "strands/Ramp.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

using graphtest::thrownMessage;

// The definition is dropped; the tables compare just the message of what was thrown.
std::string errorOf(const std::string& text) {
    return thrownMessage([&] { parseScriptNode(text); });
}

// A definition of one param besides a script.
std::string withParam(const std::string& param) {
    // The text is put between the list's brackets unchanged, so one string may hold several
    // entries with commas between them. Two entries named "a" are reported as params[1], the place
    // of the second.
    return R"({"script": "per point { }", "params": [)" + param + "]}";
}

TEST(ParseScriptNode, ADefinitionWithOnlyAScriptGetsTheDefaults) {
    // No id, version or label is needed at this level; parseNodeFile asks for those. In the raw
    // string \n is a JSON escape, so the parsed script ends in a real newline, which must not be
    // trimmed.
    const NodeDefinition definition = parseScriptNode(R"({"script": "per point { }\n"})");
    ASSERT_EQ(definition.inputs.size(), 1u);
    EXPECT_EQ(definition.inputs[0].name, "strands");
    EXPECT_EQ(definition.inputs[0].type, PortType::Strands);
    EXPECT_TRUE(definition.writes.empty());
    EXPECT_TRUE(definition.params.empty());
    EXPECT_EQ(definition.script, "per point { }\n") << "kept as written";
    // A null must give the same as leaving the member out: "inputs" still yields the one strands
    // input and is not refused as something that is no list.
    const NodeDefinition nulls = parseScriptNode(
        R"({"script": "per point { }", "inputs": null, "writes": null, "params": null, "output": null})");
    EXPECT_EQ(nulls.inputs.size(), 1u) << "null members count as absent";
}

TEST(ParseScriptNode, InputsOutputWritesAndScriptRules) {
    // The first input may have any name, here "in", and counts as Strands without a "type". A
    // second one may be Guides.
    const NodeDefinition guided = parseScriptNode(
        R"({"script": "per point { }", "inputs": [{"name": "in"}, {"name": "g", "type": "Guides", "optional": true}],
            "output": {"name": "out", "type": "Strands"}, "writes": ["P", "width", "channel.density"]})");
    ASSERT_EQ(guided.inputs.size(), 2u);
    EXPECT_EQ(guided.inputs[1].type, PortType::Guides);
    EXPECT_TRUE(guided.inputs[1].optional);
    EXPECT_EQ(guided.writes, (std::vector<std::string>{"P", "width", "channel.density"}));

    // Shared by two rows: an empty list and a list that starts with guides break the same rule. An
    // empty list is not the same as an absent one, which gets the default input.
    const char* const firstStrands =
        "inputs: a script node takes strands first ({\"name\": \"strands\", \"type\": "
        "\"Strands\"})";
    // The element is shown as text between single quotes, so the number 3 appears as '3'. The
    // refused names show the rule's edges: nothing after "channel.", a name starting with a digit,
    // and "Color" with a capital letter.
    const auto noneOf = [](const std::string& element) {
        return "writes: '" + element +
               "' is none of \"P\", \"width\", \"color\", \"channel.name\" (a channel's name: "
               "letters, digits and _)";
    };
    // Rows about other members use "x" as a script that is not blank, so the script message does
    // not come first. The row with two inputs named "s" gives them valid types in a valid order,
    // which leaves the name as its one fault.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"[1]", "the node file is not a JSON object"},
        {"not json", "the node file is not a JSON object"},
        {R"({"script": "x", "inputs": [{"name": "g", "type": "Guides"}]})", firstStrands},
        {R"({"script": "x", "inputs": []})", firstStrands},
        {R"({"script": "x", "inputs": [{"name": "s"}, {"name": "g", "type": "Guides"}, {"name": "h", "type": "Guides"}]})",
         "inputs: 'h': a script node takes strands, then guides (for guidePoint) at most"},
        {R"({"script": "x", "inputs": [{"name": "s"}, {"name": "m", "type": "Mesh"}]})",
         "inputs: 'm': a script node takes strands, then guides (for guidePoint) at most"},
        {R"({"script": "x", "inputs": [{"name": "s"}, {"name": "s", "type": "Guides"}]})",
         "inputs: two are named 's'"},
        {R"({"script": "x", "inputs": {}})", "inputs: the definition's inputs are not a list"},
        {R"({"script": "x", "output": "Strands"})",
         "\"output\" must be an object ({\"name\", \"type\"})"},
        {R"({"script": "x", "output": {"type": "Guides"}})",
         "\"output\": a script node gives Strands, not Guides"},
        {R"({"script": "x", "output": {"type": 3}})", "output: \"type\" must be text"},
        {R"({"script": "x", "writes": "P"})",
         "\"writes\" must be a list: \"P\", \"width\", \"color\", \"channel.name\""},
        {R"({"script": "x", "writes": ["channel.2x"]})", noneOf("channel.2x")},
        {R"({"script": "x", "writes": ["channel."]})", noneOf("channel.")},
        {R"({"script": "x", "writes": [3]})", noneOf("3")},
        {R"({"script": "x", "writes": ["Color"]})", noneOf("Color")},
        {R"({"script": "x", "writes": ["P", "P"]})", "writes: 'P' is listed twice"},
        {R"({"script": " \n  \n"})", "the node file needs a \"script\" (text): per point { ... }"},
        {R"({"script": 3})", "the node file needs a \"script\" (text): per point { ... }"},
        {R"({})", "the node file needs a \"script\" (text): per point { ... }"},
        {R"({"script": "x", "params": {}})", "\"params\" must be a list"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.text), c.message) << c.text;
}

TEST(ParseScriptNode, ParamsBecomeSpecsLabelsAndScriptParams) {
    // One definition with eight params, checked by position below; adding or moving one shifts the
    // indices, the kinds table and the loop's bound.
    const NodeDefinition definition = parseScriptNode(withParam(
        R"({"name": "amount", "label": "  Amount ", "description": "Strength", "mappable": true, "min": 0, "max": 2, "softMax": 1, "unit": "fraction", "default": 0.5},
           {"name": "len", "type": "length", "mappable": true},
           {"name": "count", "type": "int", "max": 20, "default": 2.0},
           {"name": "on", "type": "bool", "default": true},
           {"name": "mode", "type": "enum", "choices": ["a", "b"]},
           {"name": "tint", "type": "color", "default": [0.5, null, 0.25]},
           {"name": "shape", "type": "ramp", "default": [[0, 1], [1, 0]]},
           {"name": "plain", "type": "ramp"})"));
    // ASSERT stops the test here on a wrong count, before the lines below index past the end.
    ASSERT_EQ(definition.params.size(), 8u);
    const ParamSpec& amount = definition.params[0];
    // A mappable param has " (mappable)" added to its description; params[1] has no description
    // and gets the bare word in brackets, with no leading space.
    EXPECT_EQ(amount.description, "Strength (mappable)");
    EXPECT_TRUE(amount.saysMappable());
    EXPECT_EQ(amount.unit, "fraction");
    // "min" and "max" become the hard limits and "softMax" the soft one. A missing "softMin" stays
    // empty and is not filled in from "min".
    EXPECT_EQ(amount.hardMin, 0.0);
    EXPECT_EQ(amount.hardMax, 2.0);
    EXPECT_EQ(amount.softMax, 1.0);
    EXPECT_FALSE(amount.softMin.has_value());
    // std::get throws if the variant holds another type, so these lines check the type of a
    // default along with its value.
    EXPECT_EQ(std::get<double>(amount.defaultValue), 0.5);
    EXPECT_EQ(definition.params[1].description, "(mappable)");
    EXPECT_EQ(definition.params[1].unit, "length");
    // 2.0 is written as a fraction but is whole, so it is stored as the integer 2; 2.5 is refused
    // in the next test.
    EXPECT_EQ(std::get<long long>(definition.params[2].defaultValue), 2);
    EXPECT_EQ(std::get<bool>(definition.params[3].defaultValue), true);
    EXPECT_EQ(std::get<std::string>(definition.params[4].defaultValue), "a") << "the first choice";
    EXPECT_EQ(definition.params[4].choices, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(std::get<Vec3f>(definition.params[5].defaultValue), (Vec3f{0.5f, 1, 0.25f}))
        << "a null component reads as 1";
    EXPECT_EQ(definition.params[5].unit, "color");
    const Ramp& shape = std::get<Ramp>(definition.params[6].defaultValue);
    ASSERT_EQ(shape.keys.size(), 2u);
    EXPECT_EQ(shape.keys[0].value, 1.0f);
    const Ramp& plain = std::get<Ramp>(definition.params[7].defaultValue);
    // A ramp without a default gets two keys, 0 at position 0 and 1 at position 1. Its linear flag
    // is still false, despite the helper's name.
    EXPECT_EQ(plain.keys, linearRamp(0, 1).keys);
    EXPECT_FALSE(plain.linear);
    // Labels are trimmed, "  Amount " to "Amount", and a param without one keeps an empty entry so
    // that the indices still match params.
    EXPECT_EQ(definition.paramLabels[0], "Amount");
    EXPECT_EQ(definition.paramLabels[1], "");

    // Listed in the order of the params above. A length is a plain number to the script, and an
    // enum is a choice.
    const std::int32_t kinds[] = {ScriptParamNumber, ScriptParamNumber, ScriptParamInt,
                                  ScriptParamBool,   ScriptParamChoice, ScriptParamColor,
                                  ScriptParamRamp,   ScriptParamRamp};
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(definition.scriptParams[k].name, definition.params[k].name);
        EXPECT_EQ(definition.scriptParams[k].kind, kinds[k]) << k;
    }
    // "amount" has a max of 2 in its spec, yet the script side gets none; "count" passes its 20
    // on.
    EXPECT_EQ(definition.scriptParams[2].max, 20.0) << "an int's max goes with it";
    EXPECT_FALSE(definition.scriptParams[0].max.has_value()) << "only an int's";
}

// The message starts with the entry's index, and the rows cover names first, then types, ranges,
// units, choices and defaults. withParam() sets no inputs, so "strands" is taken by the default
// input. An empty "unit" on an int is refused too, so it is the member's presence that counts.
// 1e300 has no fraction but is far beyond a 64-bit integer, about 9.2e18 at most, and gets the
// same message as 2.5.
TEST(ParseScriptNode, RefusesParamsAtTheFirstBrokenRule) {
    const struct {
        std::string param;
        std::string message;
    } cases[] = {
        {"3", "params[0]: must be an object"},
        {R"({"name": "2x"})", "params[0]: \"name\" must be a word of letters, digits and _ ('2x')"},
        {R"({"name": 2})", "params[0]: \"name\" must be text"},
        {R"({"name": "P"})",
         "params[0]: 'P' is a name scripts read already (a built-in input): name the param "
         "otherwise"},
        {R"({"name": "t"})",
         "params[0]: 't' is a name scripts read already (a built-in input): name the param "
         "otherwise"},
        {R"({"name": "guidePoint"})",
         "params[0]: 'guidePoint' is a script function's name: name the param otherwise"},
        {R"({"name": "affect"})",
         "params[0]: the name 'affect' is taken (by the node itself or an input)"},
        {R"({"name": "strands"})",
         "params[0]: the name 'strands' is taken (by the node itself or an input)"},
        {R"({"name": "a"}, {"name": "a"})", "params[1]: two params are named 'a'"},
        {R"({"name": "a", "type": "vector"})",
         "params[0]: \"type\" 'vector' is none of number, length, int, bool, enum, color, ramp"},
        {R"({"name": "a", "label": 3})", "params[0]: \"label\" must be text"},
        {R"({"name": "a", "min": "low"})", "params[0]: \"min\" must be a number"},
        {R"({"name": "a", "max": true})", "params[0]: \"max\" must be a number"},
        {R"({"name": "a", "min": 2, "max": 1})", "params[0]: \"min\" is above \"max\""},
        {R"({"name": "a", "mappable": 1})", "params[0]: \"mappable\" must be true or false"},
        {R"({"name": "a", "type": "int", "mappable": true})",
         "params[0]: only number and length params are mappable"},
        {R"({"name": "a", "type": "bool", "softMin": 0})",
         "params[0]: only number, length and int params have ranges"},
        {R"({"name": "a", "type": "length", "unit": "cm"})",
         "params[0]: only a number param takes a \"unit\" (a length's is length)"},
        {R"({"name": "a", "type": "int", "unit": ""})",
         "params[0]: only a number param takes a \"unit\" (a length's is length)"},
        {R"({"name": "a", "type": "enum"})",
         "params[0]: an enum param needs \"choices\" (a list of text)"},
        {R"({"name": "a", "type": "enum", "choices": []})",
         "params[0]: an enum param needs \"choices\" (a list of text)"},
        {R"({"name": "a", "type": "enum", "choices": ["x", ""]})",
         "params[0]: \"choices\" are text"},
        {R"({"name": "a", "type": "enum", "choices": ["x", "x"]})",
         "params[0]: \"choices\" lists 'x' twice"},
        {R"({"name": "a", "type": "enum", "choices": ["x"], "default": "c"})",
         "params[0]: \"default\" \"c\" is not one of the choices"},
        {R"({"name": "a", "default": true})", "params[0]: \"default\" true is not a number"},
        {R"({"name": "a", "type": "int", "default": 2.5})",
         "params[0]: \"default\" 2.5 is not a whole number"},
        {R"({"name": "a", "type": "int", "default": 1e300})",
         "params[0]: \"default\" 1e+300 is not a whole number"},
        {R"({"name": "a", "type": "bool", "default": 1})",
         "params[0]: \"default\" 1 is not true or false"},
        {R"({"name": "a", "type": "color", "default": [1, 2]})",
         "params[0]: \"default\" [1,2] is not a color [r, g, b]"},
        {R"({"name": "a", "type": "ramp", "default": "x"})",
         "params[0]: \"default\" \"x\" is not a ramp [[position, value], ...]"},
    };
    // Prints just the param's text on failure, as the definition around it is the same for all
    // rows.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(withParam(c.param)), c.message) << c.param;
}

TEST(ParseScriptNode, IsParamNameAndLinearRamp) {
    // A leading underscore or capital is fine, and digits may follow the first character.
    for (const char* word : {"a", "_a1", "Z_9"})
        EXPECT_TRUE(isParamName(word)) << word;
    // The last word is the two UTF-8 bytes of an accented letter: letters here means ASCII
    // letters. The empty string is no name either.
    for (const char* notWord : {"", "1a", "a-b", "a b", "\xC3\xA9"})
        EXPECT_FALSE(isParamName(notWord)) << notWord;
    // The two arguments are the values at the ends: linearRamp(2, 3) has value 2 at position 0 and
    // 3 at position 1.
    const Ramp ramp = linearRamp(2, 3);
    ASSERT_EQ(ramp.keys.size(), 2u);
    EXPECT_EQ(ramp.keys[0], (RampKey{0, 2}));
    EXPECT_EQ(ramp.keys[1], (RampKey{1, 3}));
    EXPECT_FALSE(ramp.linear);
}

} // namespace
} // namespace velloran
