/*
 * Runs conditionHolds over a table of conditions and values and compares each answer with the
 * expected one. The label in a row is printed on failure, so a wrong answer names its case.
 */
#include "app/panels/conditionHolds.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using nlohmann::json;

TEST(conditionHolds, ComparesTheValuesTextWithTheListedTexts) {
    struct Case {
        const char* what;
        json condition;
        json value;
        bool holds;
    };
    // The match is on text, so the value's type matters only through how it prints: the integer 2
    // prints as 2 and matches the listed "2", while 2.0 prints as 2.0 and does not. A missing or
    // empty "param" makes the condition hold even with nothing listed; a named one without a
    // usable "in" array fails.
    const Case cases[] = {
        {"a listed text", {{"param", "mode"}, {"in", {"wavy", "curly"}}}, "curly", true},
        {"a text not listed", {{"param", "mode"}, {"in", {"wavy", "curly"}}}, "straight", false},
        {"the integer 2", {{"param", "n"}, {"in", {"2"}}}, 2, true},
        {"the number 2.0 (text 2.0)", {{"param", "n"}, {"in", {"2"}}}, 2.0, false},
        {"the number 0.5", {{"param", "n"}, {"in", {"0.5"}}}, 0.5, true},
        {"true listed, a boolean", {{"param", "on"}, {"in", {"true"}}}, true, true},
        {"true listed, false", {{"param", "on"}, {"in", {"true"}}}, false, false},
        {"the text true is no boolean", {{"param", "on"}, {"in", {"true"}}}, "true", true},
        {"a null value", {{"param", "on"}, {"in", {"null"}}}, nullptr, true},
        {"case counts", {{"param", "mode"}, {"in", {"Curly"}}}, "curly", false},
        {"no \"in\"", {{"param", "mode"}}, "curly", false},
        {"\"in\" not an array", {{"param", "mode"}, {"in", "curly"}}, "curly", false},
        {"elements that are no text", {{"param", "n"}, {"in", {2}}}, 2, false},
        {"no \"param\"", {{"in", json::array()}}, "curly", true},
        {"an empty \"param\"", {{"param", ""}, {"in", json::array()}}, "curly", true},
        {"a condition that is no object", "mode", "curly", true},
        {"a null condition", nullptr, "curly", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(conditionHolds(c.condition, c.value), c.holds) << c.what;
}

} // namespace
} // namespace velloran::app
