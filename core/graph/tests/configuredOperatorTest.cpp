/*
 * Checks how configuredOperator builds an operator from a type name and a JSON text of params.
 * Values that cannot be used fall back silently to the type's defaults, while an unknown type name
 * throws. The tests read the results through the typed params, so std::get also checks which type
 * each value was stored as.
 */
#include "graph/configuredOperator.h"

#include "GraphTestOperators.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

// at() throws for a name the operator lacks, so a missing param fails the test instead of passing
// unnoticed.
const ParamValue& param(const Operator& op, const std::string& name) {
    return op.params().values.at(name);
}

TEST(ConfiguredOperator, TextThatIsNotAnObjectLeavesTheDefaults) {
    for (const char* text : {"", "not json", "[1, 2]", "5", "{"}) {
        const auto op = configuredOperator("Noise", text);
        EXPECT_EQ(op->typeName(), "Noise");
        EXPECT_EQ(std::get<double>(param(*op, "amount")), 0.1) << text;
        EXPECT_EQ(std::get<std::string>(param(*op, "mask")), "noiseMask") << text;
    }
}

TEST(ConfiguredOperator, UnreadableMembersAreSkippedAndTheRestApplied) {
    const auto op = configuredOperator(
        "Noise", R"({"amount": [], "mask": {"texture": 1}, "seed": 2.9, "useMask": true,
                     "extra": {"texture": "t.png", "component": "alpha"}, "late": "kept"})");
    EXPECT_EQ(std::get<double>(param(*op, "amount")), 0.1);
    EXPECT_EQ(std::get<std::string>(param(*op, "mask")), "noiseMask");
    // The integer param drops the fraction: 2.9 becomes 2, not 3.
    EXPECT_EQ(std::get<long long>(param(*op, "seed")), 2);
    EXPECT_TRUE(std::get<bool>(param(*op, "useMask")));
    EXPECT_FALSE(op->params().has("extra"));
    EXPECT_EQ(std::get<std::string>(param(*op, "late")), "kept");
}

TEST(ConfiguredOperator, DefinitionsAreTextAndScriptsDeclareTheirParams) {
    const auto script = configuredOperator("Script", R"({"count": 2.7, "definition": {"script": "s",
                      "params": [{"name": "count", "default": 1}]}})");
    // The script's default of 1 makes count an integer param, so 2.7 is stored as 2, although
    // count stands before the definition in the text.
    EXPECT_EQ(std::get<long long>(param(*script, "count")), 2);
    EXPECT_EQ(std::get<std::string>(param(*script, "definition")),
              R"({"params":[{"default":1,"name":"count"}],"script":"s"})");

    // A definition given as JSON is stored as its dumped text, whatever its kind; one given as
    // text is read for the ports, as the next operator shows.
    const auto compound = configuredOperator("Compound", R"({"definition": [1]})");
    EXPECT_EQ(std::get<std::string>(param(*compound, "definition")), "[1]");
    const auto inputs =
        configuredOperator("Compound", R"({"definition": "{\"inputs\": [{\"name\": \"hair\"}]}"})");
    ASSERT_EQ(inputs->inputs().size(), 1u);
    EXPECT_EQ(inputs->inputs()[0].name, "hair");
}

TEST(ConfiguredOperator, OnlyAnUnknownTypeFails) {
    EXPECT_EQ(graphtest::thrownMessage([] { configuredOperator("Ghost", "{}"); }),
              "unknown operator type 'Ghost'");
}

} // namespace
} // namespace velloran
