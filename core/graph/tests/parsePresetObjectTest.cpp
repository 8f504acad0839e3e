/*
 * Checks that parsePresetObject keeps keys in written order and answers other texts with one fixed
 * message.
 */
#include "graph/parsePresetObject.h"

#include "GraphTestOperators.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ParsePresetObject, KeepsTheKeyOrderOfTheText) {
    EXPECT_EQ(parsePresetObject(R"({"z": 1, "a": {"y": 2, "b": 3}})").dump(),
              R"({"z":1,"a":{"y":2,"b":3}})");
}

TEST(ParsePresetObject, AnythingButAnObjectIsRefused) {
    // Broken JSON, other JSON values and comments around a good object all end in the same
    // message.
    for (const char* text :
         {"", "  ", "[1]", "3", R"("x")", "null", R"({"a": 1)", "{} /* note */", "// note\n{}"}) {
        EXPECT_EQ(graphtest::thrownMessage([&] { parsePresetObject(text); }),
                  "the preset is not a JSON object")
            << text;
    }
}

} // namespace
} // namespace velloran
