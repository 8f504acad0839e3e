/*
 * Pins the three outcomes of reading a graph text: the default graph for a blank text or empty
 * object, null for anything that is no valid object, and otherwise the graph as written.
 */
#include "graph/parseGraphOrDefault.h"

#include "graph/defaultGraphText.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;

TEST(ParseGraphOrDefault, BlankAndEmptyTextsGiveTheDefaultGraph) {
    const Json defaultGraph = Json::parse(defaultGraphText());
    for (const char* text : {"", " \t\r\n ", "{}", " { } "})
        EXPECT_EQ(parseGraphOrDefault(text), defaultGraph) << '"' << text << '"';
}

TEST(ParseGraphOrDefault, AnythingButAnObjectGivesNull) {
    // A comment before the object makes the text invalid, so it gives null and not the default.
    for (const char* text : {"[1]", "3", "\"graph\"", R"({"nodes":[)", "x", "// c\n{}"})
        EXPECT_TRUE(parseGraphOrDefault(text).is_null()) << text;
}

TEST(ParseGraphOrDefault, AGraphObjectComesBackInItsKeyOrder) {
    // z stands before b inside a, so a reader that sorted its keys would fail here.
    const Json graph = parseGraphOrDefault(R"({"version":1,"nodes":[],"a":{"z":1,"b":2}})");
    EXPECT_EQ(graph.dump(), R"({"version":1,"nodes":[],"a":{"z":1,"b":2}})");
}

} // namespace
} // namespace velloran
