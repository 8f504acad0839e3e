/*
 * Checks how a JSON object of variables becomes a list of names and numbers, and which error each
 * bad text raises. read flattens the parsed variables to pairs for the accepting cases, and
 * failure turns a thrown ExpressionError into its message for the refusing ones.
 */
#include "expression/parseExpressionVariables.h"

#include "expression/ExpressionError.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velloran {
namespace {

using NameValuePairs = std::vector<std::pair<std::string, float>>;

NameValuePairs read(const std::string& text) {
    NameValuePairs pairs;
    for (const ExpressionVariable& variable : parseExpressionVariables(text))
        pairs.emplace_back(variable.name, variable.value);
    return pairs;
}

// An empty return means that nothing was thrown, so a bad text that gets accepted fails against
// its non-empty message. Exceptions of other types pass through.
std::string failure(const std::string& text) {
    try {
        parseExpressionVariables(text);
    } catch (const ExpressionError& error) {
        return error.what();
    }
    return "";
}

// Order is by character code, so B comes before _a1. A vector gives six entries, each component
// under two names: c.x and c.r are both 1 for [1, 2, 3]. null reads as 0, also inside a vector.
// The largest 64-bit integer, 2^64 - 1, rounds to the float 2^64.
TEST(ParseExpressionVariables, ReadsNumbersValuesAndVectorsInNameOrder) {
    const struct {
        const char* text;
        NameValuePairs variables;
    } cases[] = {
        {"", {}},
        {"{}", {}},
        {R"({"g": 0.5})", {{"g", 0.5f}}},
        {R"({"_a1": -2, "B": 3})", {{"B", 3}, {"_a1", -2}}},
        {R"({"c": 1, "b": 2})", {{"b", 2}, {"c", 1}}},
        {R"({"gain": {"value": 0.25, "control": "gain"}})", {{"gain", 0.25f}}},
        {R"({"c": [1, 2, 3]})",
         {{"c.x", 1}, {"c.r", 1}, {"c.y", 2}, {"c.g", 2}, {"c.z", 3}, {"c.b", 3}}},
        {R"({"a": null})", {{"a", 0}}},
        {R"({"a": {"value": null}})", {{"a", 0}}},
        {R"({"c": [1, null, 3]})",
         {{"c.x", 1}, {"c.r", 1}, {"c.y", 0}, {"c.g", 0}, {"c.z", 3}, {"c.b", 3}}},
        {R"({"n": 18446744073709551615})", {{"n", 18446744073709551615.0f}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.text), c.variables) << c.text;
}

// Parsing is strict: trailing commas and comments are refused. An object must hold a number or
// null as its value, so a vector is accepted only bare, and a control without a value is an error
// here although parseControlSpec lists it.
TEST(ParseExpressionVariables, RefusesWhatIsNotAVariable) {
    const std::string notObject = "variables are a JSON object of numbers and vectors";
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"nope", notObject},
        {"[1]", notObject},
        {"1", notObject},
        {R"({"a": 1,})", notObject},
        {R"({"a": 1 /* c */})", notObject},
        {R"({"2x": 1})", "'2x' is not a variable name (letters, digits and _)"},
        {R"({"a b": 1})", "'a b' is not a variable name (letters, digits and _)"},
        {R"({"": 1})", "'' is not a variable name (letters, digits and _)"},
        {R"({"\u00e9": 1})", "'\xC3\xA9' is not a variable name (letters, digits and _)"},
        {R"({"c": [1, 2]})", "$c is neither a number nor a vector of three"},
        {R"({"c": [1, "x", 3]})", "$c is neither a number nor a vector of three"},
        {R"({"c": true})", "$c is neither a number nor a vector of three"},
        {R"({"c": "0.5"})", "$c is neither a number nor a vector of three"},
        {R"({"c": {"control": "gain"}})", "$c is neither a number nor a vector of three"},
        {R"({"c": {"value": [1, 2, 3]}})", "$c is neither a number nor a vector of three"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.text), c.message) << c.text;
}

} // namespace
} // namespace velloran
