/*
 * Checks the map from control names to the factors they need when a graph is scaled.
 * controlScaleFactors walks the nodes, their bound params, expression variables and the
 * definitions inside Compounds, and gives a factor to each control whose param has a unit that
 * scales. At scale 2 a length doubles, a frequency halves and a density falls to a quarter.
 */
#include "graph/controlScaleFactors.h"

#include "UnitProbeOperators.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;
using Factors = std::map<std::string, double>;

// ordered_json keeps members as written, so the order of bindings in a test is their order in the
// text.
std::string graphText(const Json& nodes) { return unitprobe::graphOf(nodes).dump(); }

Json boundProbe(const Json& paramControls) {
    return Json{{"name", "probe"}, {"type", "UnitProbe"}, {"paramControls", paramControls}};
}

TEST(ControlScaleFactors, ScalesThatChangeNothingGiveNoFactors) {
    const std::string text = graphText(Json::array({boundProbe({{"length", "len"}})}));
    // A scale of 1 changes nothing; zero, negative and non-finite scales are treated the same way.
    for (const double scale : {1.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(controlScaleFactors(text, scale).empty()) << scale;
    EXPECT_EQ(controlScaleFactors(text, 2.0), (Factors{{"len", 2.0}}));
    EXPECT_EQ(controlScaleFactors(graphText(Json::array({boundProbe({{"density", "len"}})})), 2.0),
              (Factors{{"len", 0.25}}));
}

TEST(ControlScaleFactors, TheFirstBindingWithAUnitWins) {
    // For c, plain has no unit and is passed over, so density decides: 1 / (2 * 2) = 0.25. The
    // later length bindings would give 2 but come too late.
    const Json nodes = Json::array(
        {boundProbe({{"plain", "c"}, {"density", "c"}, {"length", "c"}, {"caseUnit", "e"}}),
         boundProbe({{"length", "c"}, {"frequency", "f"}})});
    EXPECT_EQ(controlScaleFactors(graphText(nodes), 2.0), (Factors{{"c", 0.25}, {"f", 0.5}}));
}

TEST(ControlScaleFactors, VectorsVariablesAndDefinitions) {
    // Of the variables, only a has both a unit and a control given as text; b lacks the unit, the
    // control of c is a number and d is no object.
    const Json expression = {
        {"type", "Expression"},
        {"params",
         {{"variables", R"({"a":{"value":1,"control":"va","unit":"width"},"b":{"control":"vb"},)"
                        R"("c":{"control":7,"unit":"length"},"d":5})"}}},
        {"paramControls", {{"expression", "ve"}}}};
    const Json broken = {{"type", "Expression"},
                         {"params", {{"variables", "not json"}}},
                         {"paramControls", {{"x", "vx"}}}};
    // Vector components are bound one by one, and the 3 among them is skipped. Unreadable
    // variables in one node do not stop the nodes after it, so deep is still found.
    const Json nodes = Json::array(
        {boundProbe({{"offset", {"ox", "oy", 3, "oz"}}, {"length", 4}, {"width", ""}}), expression,
         broken,
         unitprobe::compoundAround("c", boundProbe({{"frequency", "deep"}}), "probe.frequency")});
    EXPECT_EQ(controlScaleFactors(graphText(nodes), 2.0),
              (Factors{{"deep", 0.5}, {"ox", 2.0}, {"oy", 2.0}, {"oz", 2.0}, {"va", 2.0}}));
}

TEST(ControlScaleFactors, TextsThatAreNoGraphGiveNoFactors) {
    for (const char* text : {"[1]", "not json", "", "{}"})
        EXPECT_TRUE(controlScaleFactors(text, 2.0).empty()) << text;
    // Once the text is a graph, a member of the wrong kind is an error and no longer an empty
    // result.
    EXPECT_THROW(controlScaleFactors(R"({"nodes":[{"type":3}]})", 2.0),
                 nlohmann::ordered_json::type_error);
}

} // namespace
} // namespace velloran
