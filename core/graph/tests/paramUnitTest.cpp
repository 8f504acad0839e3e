/*
 * Checks how a parameter's unit is found and whether it applies to a given node. The value in
 * force is the node's own or else the catalogue's default; a unitWhen condition compares that
 * value as text, and the unit is given only while the condition holds. Scripts take the unit from
 * their declarations and compounds from the inner parameter they expose. The nodes come from a
 * probe operator whose parameters have known defaults and units.
 */
#include "graph/paramUnit.h"

#include "UnitProbeOperators.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;
using unitprobe::nestedProbe;
using unitprobe::probeWith;

TEST(EffectiveParamValue, TheNodesValueElseTheDefaultElseNull) {
    // Only length is set on the node, so 0.1 and fixed below are defaults from the description,
    // and a name unknown to both gives null.
    const Json node = probeWith({{"length", 7}});
    EXPECT_EQ(effectiveParamValue(node, "length"), 7);
    EXPECT_EQ(effectiveParamValue(node, "width"), 0.1);
    EXPECT_EQ(effectiveParamValue(node, "mode"), "fixed");
    EXPECT_TRUE(effectiveParamValue(node, "nothing").is_null());
}

TEST(UnitWhenHolds, ComparesTheEffectiveValueAsText) {
    struct Case {
        const char* node;
        const char* condition;
        bool holds;
    };
    // A condition that is no object or names no param always holds. Otherwise the value is turned
    // into text and looked up in the list: the default count 3 matches "3", but 3.5 does not. A
    // missing param reads as null and so matches "null", while a condition without a list fails.
    const Case cases[] = {
        {"{}", "[1]", true},
        {"{}", R"({"param":"","in":[]})", true},
        {"{}", R"({"in":[]})", true},
        {"{}", R"({"param":"mode","in":["fixed"]})", true},
        {R"({"mode":"relative"})", R"({"param":"mode","in":["fixed"]})", false},
        {"{}", R"({"param":"count","in":["3"]})", true},
        {R"({"count":3.5})", R"({"param":"count","in":["3"]})", false},
        {"{}", R"({"param":"enabled","in":["true"]})", true},
        {"{}", R"({"param":"mode"})", false},
        {"{}", R"({"param":"nothing","in":["null"]})", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitWhenHolds(probeWith(Json::parse(c.node)), Json::parse(c.condition)), c.holds)
            << c.node << " " << c.condition;
}

TEST(ParamUnit, TheDescriptionsUnitWhileItsConditionHolds) {
    struct Case {
        const char* params;
        const char* param;
        const char* unit;
    };
    // reach has its unit only in relative mode, and the default mode is fixed, so an empty node
    // gives none. The unit text is passed on as written, which keeps the capital in Length.
    const Case cases[] = {
        {"{}", "length", "length"},
        {"{}", "density", "density"},
        {"{}", "frequency", "perLength"},
        {"{}", "caseUnit", "Length"},
        {"{}", "plain", ""},
        {"{}", "nothing", ""},
        {"{}", "reach", ""},
        {R"({"mode":"fixed"})", "reach", ""},
        {R"({"mode":"relative"})", "reach", "length"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paramUnit(probeWith(Json::parse(c.params)), c.param), c.unit)
            << c.params << " " << c.param;
}

TEST(ParamUnit, ScriptDeclarationsSayTheirUnit) {
    // The type length wins over the unit density beside it. A declaration without a type uses its
    // unit, but one of type text gives none even though it names length.
    const Json script = Json::parse(R"({"type":"Script","params":{"definition":{"params":[
        {"name":"r","type":"length","unit":"density"},
        {"name":"d","unit":"density"},
        {"name":"n","type":"number"},
        {"name":"t","type":"text","unit":"length"}]}}})");
    EXPECT_EQ(paramUnit(script, "r"), "length");
    EXPECT_EQ(paramUnit(script, "d"), "density");
    EXPECT_EQ(paramUnit(script, "n"), "");
    EXPECT_EQ(paramUnit(script, "t"), "");
    EXPECT_EQ(paramUnit(script, "missing"), "");
}

TEST(ParamUnit, ACompoundTakesTheUnitOfTheParamItExposes) {
    // The mode is set on the inner probe, and the condition for reach is tested there, so two
    // compounds further out the unit is still length.
    const Json probe = probeWith({{"mode", "relative"}});
    EXPECT_EQ(paramUnit(nestedProbe(probe, 1, "density"), "p"), "density");
    EXPECT_EQ(paramUnit(nestedProbe(probe, 2, "reach"), "p"), "length");
    // No dot, or an inner node that is missing, gives no unit.
    EXPECT_EQ(paramUnit(unitprobe::compoundAround("c", probe, "probe"), "p"), "");
    EXPECT_EQ(paramUnit(unitprobe::compoundAround("c", probe, "ghost.length"), "p"), "");
    // Units resolve down to depth 16.
    EXPECT_EQ(paramUnit(nestedProbe(probe, 16, "length"), "p"), "length");
    // One compound more than 16 gives empty text, the same answer as for a parameter without a
    // unit.
    EXPECT_EQ(paramUnit(nestedProbe(probe, 17, "length"), "p"), "");
}

// A type that is a number is not treated as missing: the exception from the JSON library passes
// through, both for a node and for a script's declaration, so callers must expect it.
TEST(ParamUnit, ATypeOfAnotherKindIsTheLibrarysError) {
    EXPECT_THROW(paramUnit(Json{{"type", 3}}, "length"), nlohmann::ordered_json::type_error);
    const Json script = Json::parse(
        R"({"type":"Script","params":{"definition":{"params":[{"name":"r","type":1}]}}})");
    EXPECT_THROW(paramUnit(script, "r"), nlohmann::ordered_json::type_error);
}

} // namespace
} // namespace velloran
