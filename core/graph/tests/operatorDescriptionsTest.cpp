/*
 * Checks the JSON that describes operators to the rest of the program, from the smallest part to
 * the whole. The first tests build a ParamSpec or Port by hand and look at the decimals, the keys
 * and the port derived from it. The last one parses the full catalogue text and compares it with
 * the registry and with a few known types. Text is compared where the exact spelling matters, and
 * parsed values where key order does not.
 */
#include "graph/operatorDescriptions.h"

#include "graph/NodeTypeCatalog.h"
#include "graph/OperatorRegistry.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velloran {
namespace {

using nlohmann::json;

// Builds a float spec whose soft limits may be left unset one by one. The default value matters
// too, since it decides the decimals when there is no full range.
ParamSpec floatSpec(std::optional<double> softMin, std::optional<double> softMax,
                    double defaultValue = 0.5) {
    ParamSpec spec("p", defaultValue);
    spec.softMin = softMin;
    spec.softMax = softMax;
    return spec;
}

TEST(OperatorDescriptions, DecimalsFollowUnitsAndRanges) {
    struct Case {
        ParamSpec spec;
        const char* kind;
        int decimals;
    };
    // Here the unit overrules the range: 0 to 1 alone gives 3 decimals, yet pixels expects 0, and
    // turns and seconds expect 2.
    ParamSpec pixels = floatSpec(0.0, 1.0);
    pixels.unit = "pixels";
    ParamSpec angle = floatSpec(0.0, 1000.0);
    angle.unit = "angle";
    // A fraction keeps 3 decimals even over 0 to 1000, where a plain range of 0 to 100 already
    // drops to 1.
    ParamSpec fraction = floatSpec(0.0, 1000.0);
    fraction.unit = "fraction";
    ParamSpec color = floatSpec(std::nullopt, std::nullopt);
    color.unit = "color";
    ParamSpec turns = floatSpec(0.0, 1.0);
    turns.unit = "turns";
    ParamSpec seconds = floatSpec(0.0, 1.0);
    seconds.unit = "seconds";
    // Hard limits stand in when there are no soft ones, so 0 to 100 gives 1 decimal.
    ParamSpec hardOnly("p", 0.5);
    hardOnly.hardMin = 0.0;
    hardOnly.hardMax = 100.0;
    // Each end is filled separately: the soft minimum 0 and the hard maximum 0.05 form one range
    // and give 4 decimals.
    ParamSpec mixed = floatSpec(0.0, std::nullopt);
    mixed.hardMax = 0.05;
    // One open end leaves no range to measure, so the default 20 decides and gives 2 decimals.
    ParamSpec halfRange = floatSpec(0.0, std::nullopt, 20.0);
    // Without a unit that decides, a smaller range gives more decimals: 0 to 100 gives 1, 0 to 10
    // gives 2, 0 to 1 gives 3 and 0 to 0.05 gives 4. With no range the size of the default counts
    // and its sign does not, so -0.02 gives 4. The range 1 to 1 has no width and still gives 3. An
    // int has no decimals, however small its range.
    const Case cases[] = {
        {floatSpec(0.0, 1.0), "float", 3},
        {floatSpec(0.0, 10.0), "float", 2},
        {floatSpec(0.0, 100.0), "float", 1},
        {floatSpec(0.0, 0.05), "float", 4},
        {floatSpec(1.0, 1.0), "float", 3},
        {floatSpec(std::nullopt, std::nullopt, 20.0), "float", 2},
        {floatSpec(std::nullopt, std::nullopt, -0.02), "float", 4},
        {floatSpec(std::nullopt, std::nullopt, 0.0), "float", 3},
        {halfRange, "float", 2},
        {hardOnly, "float", 1},
        {mixed, "float", 4},
        {ParamSpec("p", Vec3f{}), "vec3", 3},
        {ParamSpec("p", 500LL).softRange(0.0, 0.01), "int", 0},
        {pixels, "float", 0},
        {angle, "float", 1},
        {fraction, "float", 3},
        {color, "float", 3},
        {turns, "float", 2},
        {seconds, "float", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paramDecimals(c.spec, c.kind), c.decimals)
            << c.kind << " " << c.spec.unit << " " << c.spec.softMin.value_or(-1) << ".."
            << c.spec.softMax.value_or(-1);
}

TEST(OperatorDescriptions, ParamsDescribeEveryProperty) {
    // The words "(mappable" in the description are what turn mappable on and make the port a
    // Field. The hard minimum also appears as softMin, while no max key is written because none
    // was set.
    ParamSpec amount = ParamSpec("amount", 0.25, "How much (mappable per strand)")
                           .min(0.0)
                           .inGroup("Shape")
                           .advanced()
                           .showWhen("mode", {"a", "b"})
                           .unitWhen("mode", {"a"});
    amount.unit = "length";
    EXPECT_EQ(json::parse(paramSpecJson(amount)),
              json::parse(R"json({"advanced":true,"animatable":true,"channel":"","choices":[],
                  "colorField":false,"decimals":3,"default":0.25,
                  "description":"How much (mappable per strand)","group":"Shape","kind":"float",
                  "mappable":true,"min":0.0,"name":"amount","port":{"type":"Field"},
                  "showWhen":{"in":["a","b"],"param":"mode"},"softMin":0.0,"unit":"length",
                  "unitWhen":{"in":["a"],"param":"mode"},"vectorExpression":false,
                  "worldDirection":false})json"));
    // The text is compact: with no blank in the name or description, it holds none at all.
    EXPECT_EQ(paramSpecJson(ParamSpec("p", 1.0)).find(' '), std::string::npos);

    // The marker is matched with its case, so a capital M leaves the parameter unmapped and its
    // port a plain number Value.
    const json capital = json::parse(paramSpecJson(ParamSpec("p", 1.0, "(Mappable)")));
    EXPECT_EQ(capital.at("mappable"), false);
    EXPECT_EQ(capital.at("port").dump(), R"({"type":"Value","valueKind":"number"})");

    // Choices change the port's value kind to choice, but the parameter's kind stays string, and a
    // string gets no decimals key.
    ParamSpec mode("mode", std::string("a"));
    mode.choices = {"a", "b"};
    const json choice = json::parse(paramSpecJson(mode.notAnimatable()));
    EXPECT_FALSE(choice.contains("decimals"));
    EXPECT_EQ(choice.at("kind"), "string");
    EXPECT_EQ(choice.at("choices").dump(), R"(["a","b"])");
    EXPECT_EQ(choice.at("animatable"), false);
    EXPECT_EQ(choice.at("port").dump(), R"({"type":"Value","valueKind":"choice"})");

    // channelOptional is written for a parameter that reads a channel and missing for one that
    // writes. After noPort the port key is left out, not set to null.
    const json channel =
        json::parse(paramSpecJson(ParamSpec("mask", std::string("m")).readsChannel(true).noPort()));
    EXPECT_EQ(channel.at("channel"), "reads");
    EXPECT_EQ(channel.at("channelOptional"), true);
    EXPECT_FALSE(channel.contains("port"));
    EXPECT_FALSE(json::parse(paramSpecJson(ParamSpec("w", std::string()).writesChannel()))
                     .contains("channelOptional"));

    struct Kind {
        ParamValue value;
        const char* kind;
        bool decimals;
    };
    // One value for each kind of parameter. Only int, float and vec3 carry a decimals key, so a
    // reader has to test for it before use.
    const Kind kinds[] = {{true, "bool", false},   {1LL, "int", true},
                          {1.0, "float", true},    {std::string(), "string", false},
                          {Vec3f{}, "vec3", true}, {Ramp(1.0f), "ramp", false},
                          {MapRef{}, "map", false}};
    for (const Kind& k : kinds) {
        const json described = json::parse(paramSpecJson(ParamSpec("p", k.value)));
        EXPECT_EQ(described.at("kind"), k.kind);
        EXPECT_EQ(described.contains("decimals"), k.decimals) << k.kind;
        // Limits that were not set are absent keys, not nulls or zeros.
        EXPECT_FALSE(described.contains("min")) << k.kind;
        EXPECT_FALSE(described.contains("softMax")) << k.kind;
    }
}

TEST(OperatorDescriptions, LimitsFillTheSliderRange) {
    const json hardMin = json::parse(paramSpecJson(ParamSpec("p", 1.0).min(0.0)));
    // dump is used because the library's == takes 0 and 0.0 as equal; the text shows that the
    // limit stays a float.
    EXPECT_EQ(hardMin.at("min").dump(), "0.0");
    EXPECT_EQ(hardMin.at("softMin").dump(), "0.0");
    EXPECT_FALSE(hardMin.contains("max"));
    EXPECT_FALSE(hardMin.contains("softMax"));

    // Soft limits that are given win over the hard ones, so the slider runs from 1 to 2 while 0 to
    // 5 remains allowed.
    const json both =
        json::parse(paramSpecJson(ParamSpec("p", 1.0).range(0.0, 5.0).softRange(1.0, 2.0)));
    EXPECT_EQ(both.at("min"), 0.0);
    EXPECT_EQ(both.at("max"), 5.0);
    EXPECT_EQ(both.at("softMin"), 1.0);
    EXPECT_EQ(both.at("softMax"), 2.0);
}

TEST(OperatorDescriptions, PortsCarryOptionalAndValueKindWhereTheyApply) {
    // The second argument decides whether optional is written: true writes it, even when its value
    // is false as for the Guides port below, and false leaves it out.
    EXPECT_EQ(portJson(Port{"amount", PortType::Value, true, ValueKind::number}, true).dump(),
              R"({"name":"amount","optional":true,"type":"Value","valueKind":"number"})");
    // A value kind on a Strands port is ignored; just the Value port above writes one.
    EXPECT_EQ(portJson(Port{"out", PortType::Strands, false, ValueKind::number}, false).dump(),
              R"({"name":"out","type":"Strands"})");
    EXPECT_EQ(portJson(Port{"in", PortType::Guides, false, ValueKind::any}, true).dump(),
              R"({"name":"in","optional":false,"type":"Guides"})");
}

// Finds the entry of a type by a linear search. The result refers into the catalogue passed in, so
// that must be a named object that outlives it, not a temporary.
const json& described(const json& catalogue, const std::string& type) {
    const auto it = std::find_if(catalogue.begin(), catalogue.end(),
                                 [&](const json& entry) { return entry.at("type") == type; });
    EXPECT_NE(it, catalogue.end()) << type;
    return *it;
}

TEST(OperatorDescriptions, TheCatalogueListsEveryTypeInByteOrder) {
    // The parsed catalogue is kept in a local variable because the entries checked below are
    // references into it.
    const std::string text = operatorDescriptionsJson();
    EXPECT_EQ(text.find("\n"), std::string::npos);
    const json catalogue = json::parse(text);
    std::vector<std::string> types;
    for (const json& entry : catalogue)
        types.push_back(entry.at("type").get<std::string>());
    // The order must match the registry's own, not just the set of names. std::string compares
    // bytes, so capitals sort before small letters.
    EXPECT_EQ(types, OperatorRegistry::instance().typeNames());
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));

    const json& color = described(catalogue, "HairColor");
    EXPECT_EQ(color.at("label"), "Hair Color");
    EXPECT_EQ(color.at("category"), "color");
    EXPECT_EQ(color.at("categoryTitle"), "Color");
    EXPECT_EQ(color.at("categoryOrder"), 8);
    // Taken from the node type catalogue and not written as a number, so a new type placed before
    // HairColor does not break this check.
    EXPECT_EQ(color.at("order"), nodeTypeOrder("HairColor"));
    EXPECT_EQ(color.at("role"), "");
    EXPECT_EQ(color.at("hidden"), false);
    EXPECT_EQ(color.at("version"), 1);
    EXPECT_EQ(color.at("fixedChannels").dump(), R"(["melanin"])");
    EXPECT_EQ(color.at("inputs").dump(),
              R"([{"name":"strands","optional":false,"type":"Strands"}])");
    EXPECT_EQ(color.at("output").dump(), R"({"name":"out","type":"Strands"})");
    EXPECT_EQ(color.at("outputs").dump(), R"([{"name":"out","type":"Strands"}])");
    std::vector<std::string> params;
    for (const json& param : color.at("params"))
        params.push_back(param.at("name").get<std::string>());
    // affect comes last although it is no setting special to this operator: it is the common
    // parameter added after a type's own.
    EXPECT_EQ(params, (std::vector<std::string>{"melanin", "affect"}));

    const json& clump = described(catalogue, "Clump");
    EXPECT_EQ(clump.at("category"), "shape");
    EXPECT_EQ(clump.at("role"), "shape");
    // An operator with no fixed channels still has the key, with an empty array.
    EXPECT_EQ(clump.at("fixedChannels").dump(), "[]");

    // The category test is not among the listed ones, so its title is its bare name and its order
    // 13 comes after theirs.
    const json& test = described(catalogue, "Offset");
    EXPECT_EQ(test.at("category"), "test");
    EXPECT_EQ(test.at("categoryTitle"), "test");
    EXPECT_EQ(test.at("categoryOrder"), 13);
    EXPECT_EQ(test.at("hidden"), true);
    EXPECT_EQ(described(catalogue, "Split").at("outputs").size(), 2u);
}

} // namespace
} // namespace velloran
