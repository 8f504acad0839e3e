/*
 * Tests the two steps of checking a parameter value: paramKinds looks up a parameter's entries in
 * a node description, and checkParamKind compares a value with them. An empty answer means the
 * value is accepted; otherwise the answer is the message to show.
 */
#include "app/document/checkParamKind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace velloran::app {
namespace {

using nlohmann::json;

// The second entry, "other", makes the lookup pick by name. The "mappable" key is left out when
// false, so its absence has to read as false.
json describing(const std::string& kind, bool mappable) {
    json entry = {{"name", "p"}, {"kind", kind}};
    if (mappable)
        entry["mappable"] = true;
    return {{"params", json::array({entry, {{"name", "other"}, {"kind", "bool"}}})}};
}

TEST(checkParamKind, EachKindTakesItsValues) {
    struct Case {
        const char* kind;
        bool mappable;
        json value;
        const char* expected;
    };
    const json map = {{"colorSet", "density"}};
    // The JSON number type matters: 2.0 is stored as a float and refused for an int, while the
    // integer 2 passes as a float. Parsing 1e999 overflows to infinity, which is refused like NaN.
    const Case cases[] = {
        {"int", false, 2, ""},
        {"int", false, 2.0, "n.p takes a int"},
        {"int", true, 2.0, "n.p takes a int or a map"},
        {"int", true, map, ""},
        {"int", false, map, "n.p takes a int"},
        {"float", false, 2, ""},
        {"float", false, 2.5, ""},
        {"float", true, map, ""},
        {"float", false, std::strtod("1e999", nullptr), "n.p takes a float"},
        {"float", true, std::nan(""), "n.p takes a float or a map"},
        {"bool", false, true, ""},
        {"bool", true, map, "n.p takes a bool or a map"},
        {"string", false, "x", ""},
        {"string", false, 1, "n.p takes a string"},
        {"vec3", false, json::array({1, 2, 3}), ""},
        {"vec3", false, json::array({1, 2}), "n.p takes a vec3"},
        {"vec3", false, json::array({1, 2, 3, 4}), "n.p takes a vec3"},
        {"vec3", false, json::array({1, std::nan(""), 0}), "n.p takes a vec3"},
        {"ramp", false, "anything", ""},
        {"map", false, nullptr, ""},
        {"colour", false, 1, "n.p takes a colour"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            checkParamKind(paramKinds(describing(c.kind, c.mappable), "p"), "n", "p", c.value),
            c.expected)
            << c.kind << " " << c.value.dump();
}

TEST(checkParamKind, UnlistedParametersAndOddDescriptionsAskNothing) {
    EXPECT_TRUE(paramKinds(describing("bool", false), "q").empty());
    EXPECT_TRUE(paramKinds(json::object(), "p").empty());
    EXPECT_TRUE(paramKinds({{"params", "none"}}, "p").empty());
    // Entries that aren't objects, or whose name isn't a string, are skipped without an error.
    EXPECT_TRUE(paramKinds({{"params", json::array({1, {{"name", 3}}})}}, "p").empty());
    // An entry without a kind, or with one of the wrong type, takes nothing.
    std::vector<ParamKind> kinds = paramKinds(
        {{"params",
          json::array({{{"name", "p"}}, {{"name", "p"}, {"kind", 2}, {"mappable", "yes"}}})}},
        "p");
    // Both entries named "p" are kept, so a name may have several kinds.
    ASSERT_EQ(kinds.size(), 2u);
    // With no kind text to insert, the message ends right after "takes a ".
    EXPECT_EQ(checkParamKind(kinds, "n", "p", 1), "n.p takes a ");
    // Only a boolean counts as mappable; the string "yes" doesn't.
    EXPECT_FALSE(kinds[1].mappable);
}

} // namespace
} // namespace velloran::app
