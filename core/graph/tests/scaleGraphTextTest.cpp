/*
 * Checks the scaling of a graph's sizes by one number, from the inside out: a single value, an
 * Expression's variables text, a node's unset params, a node list, then a complete graph text.
 * unitFactors(s) turns the scale into a table with a factor per unit, which the value and node
 * functions take, while scaleGraphText takes s itself. Many results are compared as dumped text,
 * so key order and the difference between 6 and 6.0 count.
 */
#include "graph/scaleGraphText.h"

#include "UnitProbeOperators.h"
#include "graph/defaultGraphText.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;
using unitprobe::nestedProbe;
using unitprobe::probeWith;

// The params of the first node after scaling a graph of that one node by s.
std::string scaledParams(const Json& node, double s) {
    // ordered_json keeps insertion order, so the dump shows the set params in the order given and
    // the filled-in defaults after them.
    Json graph = unitprobe::graphOf(Json::array({node}));
    scaleGraphNodes(graph, unitFactors(s));
    return graph.at("nodes").at(0).at("params").dump();
}

TEST(ScaleParamValue, ScalesNumbersArraysAndMapRanges) {
    // At scale 2 a length or width is multiplied by 2 and a density by 1/4, so density 0.5 becomes
    // 0.125.
    const UnitFactors factors = unitFactors(2.0);
    struct Case {
        const char* value;
        const char* kind;
        const char* unit;
        const char* scaled;
    };
    // In an array only the numbers change. A float param that holds a texture or guide object has
    // its numeric min and max scaled; without a max it gets 1 * 2 = 2.0, while the same object in
    // a vec3 param stays as it is. Units match by exact case, so "Length" leaves 3 an integer
    // rather than turning it into 3.0.
    const Case cases[] = {
        {"3", "int", "length", "6.0"},
        {"0.5", "float", "density", "0.125"},
        {"[1, 0, 2]", "vec3", "length", "[2.0,0.0,4.0]"},
        {R"([1, "x", true])", "vec3", "width", R"([2.0,"x",true])"},
        {R"({"texture":"a.png","max":3})", "float", "length", R"({"texture":"a.png","max":6.0})"},
        {R"({"texture":"a.png"})", "float", "length", R"({"texture":"a.png","max":2.0})"},
        {R"({"guide":"g","min":1,"max":"x"})", "float", "length",
         R"({"guide":"g","min":2.0,"max":"x"})"},
        {R"({"texture":"a.png"})", "vec3", "length", R"({"texture":"a.png"})"},
        {R"("2")", "string", "length", R"("2")"},
        {"true", "bool", "length", "true"},
        {"null", "float", "length", "null"},
        {"3", "int", "Length", "3"},
        {"3", "int", "", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleParamValue(Json::parse(c.value), c.kind, c.unit, factors).dump(), c.scaled)
            << c.value << " " << c.unit;
}

TEST(ScaleExpressionVariables, ScalesOnlyNumbersWithAUnit) {
    // At scale 3 the density factor is 1/9, so d goes from 9 to 1.0. The list in v is kept
    // although it has a length unit, unlike a vec3 param, whose numbers are scaled.
    const UnitFactors factors = unitFactors(3.0);
    const Json text = R"({ "r": {"value": 2, "unit": "length"}, "k": {"value": 1},
        "v": {"value": [1, 2, 3], "unit": "length"}, "d": {"value": 9, "unit": "density"} })";
    EXPECT_EQ(scaleExpressionVariables(text, factors),
              R"({"r":{"value":6.0,"unit":"length"},"k":{"value":1},)"
              R"("v":{"value":[1,2,3],"unit":"length"},"d":{"value":1.0,"unit":"density"}})");
    // Texts that change nothing keep their bytes.
    for (const char* unchanged :
         {R"({ "k": {"value": 1}, "c": {"value": 2, "unit": "angle"} })", "not json", "[1]"})
        EXPECT_EQ(scaleExpressionVariables(Json(unchanged), factors), unchanged) << unchanged;
    // A variables value that is not a string comes back unchanged.
    EXPECT_EQ(scaleExpressionVariables(Json(5), factors), 5);
}

TEST(FitNodeDefaults, UnsetParamsWithAUnitGetScaledDefaults) {
    // The node has no params object, so filling in the defaults has to create one.
    Json node = {{"type", "UnitProbe"}};
    fitNodeDefaults(node, unitFactors(2.0));
    // Vector defaults of zeros and non-number defaults are never written; "reach" has no unit
    // while "mode" keeps its default.
    EXPECT_EQ(node.at("params").dump(),
              R"({"length":3.0,"width":0.2,"density":25.0,"frequency":1.0,"count":6.0,)"
              R"("offset":[2.0,0.0,4.0],"zeroLength":0.0})");

    // A param that is already set is not scaled here, so length stays 1. With mode "relative",
    // reach counts as a length, and its default of 4 is written as 4 * 0.5 = 2.0.
    Json set = probeWith({{"length", 1}, {"mode", "relative"}});
    fitNodeDefaults(set, unitFactors(0.5));
    EXPECT_EQ(set.at("params").at("length"), 1);
    EXPECT_EQ(set.at("params").at("reach"), 2.0);

    // A params value that is no object, an unknown type and a missing type must leave the node
    // alone without throwing.
    for (const char* text :
         {R"({"type":"UnitProbe","params":[1]})", R"({"type":"NoSuchType"})", R"({"name":"x"})"}) {
        Json untouched = Json::parse(text);
        fitNodeDefaults(untouched, unitFactors(2.0));
        EXPECT_EQ(untouched.dump(), Json::parse(text).dump()) << text;
    }
}

TEST(ScaleGraphNodes, ScalesSetParamsByTheirUnitsAndFillsTheRest) {
    // Set params with a unit are scaled and the unset ones get scaled defaults in the same pass. A
    // value must not go through both steps: length 3 ends as 6.0, not 12.0. With mode "fixed",
    // reach has no unit and stays the integer 4.
    EXPECT_EQ(scaledParams(probeWith({{"length", 3},
                                      {"offset", {1, 0, 2}},
                                      {"plain", 5},
                                      {"caseUnit", 1},
                                      {"reach", 4},
                                      {"mode", "fixed"}}),
                           2.0),
              R"({"length":6.0,"offset":[2.0,0.0,4.0],"plain":5,"caseUnit":1,"reach":4,)"
              R"("mode":"fixed","width":0.2,"density":25.0,"frequency":1.0,"count":6.0,)"
              R"("zeroLength":0.0})");
    // The condition reads the value before scaling.
    EXPECT_EQ(
        Json::parse(scaledParams(probeWith({{"reach", 4}, {"mode", "relative"}}), 2.0)).at("reach"),
        8.0);
}

TEST(ScaleGraphNodes, ScriptsExpressionsAndExposedParams) {
    // A Script node's units come from the definition it carries, not from the operator catalogue.
    // The type "length" serves as a unit by itself, "d" names its unit, and "t" stays 3 because a
    // text param is not scaled even with a unit.
    const Json script = Json::parse(R"({"type":"Script","params":{"definition":{"params":[
        {"name":"r","type":"length"},{"name":"d","unit":"density"},{"name":"t","type":"text",
        "unit":"length"}]},"r":2,"d":8,"t":3}})");
    const Json scaledScript = Json::parse(scaledParams(script, 2.0));
    EXPECT_EQ(scaledScript.at("r"), 4.0);
    EXPECT_EQ(scaledScript.at("d"), 2.0);
    EXPECT_EQ(scaledScript.at("t"), 3);
    EXPECT_EQ(scaledScript.at("definition"), script.at("params").at("definition"));

    // The variables are JSON inside a string, so they are parsed, scaled and written back as a
    // string, which is why the expected quotes are escaped.
    const Json expression = {{"type", "Expression"},
                             {"params", {{"variables", R"({"r":{"value":2,"unit":"length"}})"}}}};
    EXPECT_EQ(scaledParams(expression, 2.0),
              R"({"variables":"{\"r\":{\"value\":4.0,\"unit\":\"length\"}}"})");

    // The outer node exposes p as a length and holds the probe in its definition. Both levels are
    // scaled once: p from 2 to 4.0 and the inner length from 1 to 2.0.
    Json compound = nestedProbe(probeWith({{"length", 1}}), 1, "length");
    compound["params"]["p"] = 2;
    Json graph = unitprobe::graphOf(Json::array({compound}));
    scaleGraphNodes(graph, unitFactors(2.0));
    const Json& outer = graph.at("nodes").at(0).at("params");
    EXPECT_EQ(outer.at("p"), 4.0);
    EXPECT_EQ(outer.at("definition").at("graph").at("nodes").at(0).at("params").at("length"), 2.0);
}

TEST(ScaleGraphNodes, DefinitionsAreScaledDownToDepth16) {
    // The two depths lie on either side of the limit: at 16 the innermost probe is still scaled,
    // at 17 it is not.
    for (const int depth : {16, 17}) {
        Json graph = unitprobe::graphOf(
            Json::array({nestedProbe(probeWith({{"plain", 1}, {"length", 1}}), depth, "length")}));
        scaleGraphNodes(graph, unitFactors(2.0));
        const Json* node = &graph.at("nodes").at(0);
        // Walks down one definition per level to reach the innermost probe.
        for (int level = 0; level < depth; ++level)
            node = &node->at("params").at("definition").at("graph").at("nodes").at(0);
        // Past the limit the probe is neither scaled nor given defaults, so length stays the
        // integer 1 and width is absent.
        EXPECT_EQ(node->at("params").at("length"), depth == 16 ? Json(2.0) : Json(1)) << depth;
        EXPECT_EQ(node->at("params").contains("width"), depth == 16) << depth;
    }
}

TEST(ScaleGraphText, ChangesNothingForAUselessScaleOrANonObject) {
    // The line breaks and odd spacing would be lost by a parse and dump, so equality shows that
    // the input text itself is returned.
    const std::string pretty = "{\n  \"nodes\": [ {\"type\": \"UnitProbe\"} ]\n}";
    EXPECT_EQ(scaleGraphText(pretty, 1.0), pretty);
    EXPECT_EQ(scaleGraphText(pretty, 1.0 + 1e-10), pretty);
    EXPECT_EQ(scaleGraphText(pretty, -2.0), pretty);
    // An array, plain words and a truncated object come back as given instead of raising a parse
    // error.
    for (const char* text : {"[1]", "not json", R"({"nodes":)"})
        EXPECT_EQ(scaleGraphText(text, 2.0), text);
}

TEST(ScaleGraphText, ReturnsCompactScaledText) {
    const std::string text = "{\n  \"version\": 1,\n  \"nodes\": [ {\"type\": \"UnitProbe\", "
                             "\"params\": {\"length\": 3}} ]\n}";
    const std::string scaled = scaleGraphText(text, 2.0);
    EXPECT_EQ(scaled.find('\n'), std::string::npos);
    const Json graph = Json::parse(scaled);
    // Still the first key, so the order of the input survives the rewrite.
    EXPECT_EQ(graph.begin().key(), "version");
    EXPECT_EQ(graph.at("nodes").at(0).at("params").at("length"), 6.0);
    // Blank text scales the default graph.
    EXPECT_EQ(scaleGraphText(" \n", 2.0), scaleGraphText(defaultGraphText(), 2.0));
    EXPECT_EQ(Json::parse(scaleGraphText("", 2.0)).at("output"), "output");
}

} // namespace
} // namespace velloran
