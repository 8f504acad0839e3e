/*
 * Checks both directions between graph JSON and preset JSON. buildPresetJson puts metadata around
 * a graph, and presetGraphText takes it off again and can rescale the graph to a target size. The
 * tests compare key order as well as content, so they parse into ordered_json or compare the exact
 * text.
 */
#include "presets/presetJson.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;

// Gives the top-level keys in the order of the text. This relies on ordered_json, since the plain
// json type would sort them.
std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> keys;
    const Json object = Json::parse(text);
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// The backdrops stand before the output here, so a test can see that they are moved behind it.
const std::string graphText =
    R"({"version":1,"nodes":[{"name":"a","type":"Scalp"}],"connections":[],)"
    R"("backdrops":[{"title":"b"}],"output":"a"})";

TEST(PresetMetadataKeys, SixKeysInOrder) {
    EXPECT_EQ(presetMetadataKeys(), (std::vector<std::string>{"size", "about", "requires",
                                                              "backdrops", "controls", "exposed"}));
}

TEST(BuildPresetJson, WritesTheKeysInTheirOrder) {
    const std::string text = buildPresetJson(graphText, 12.5, " Curls ", "", "Hair", "");
    EXPECT_EQ(keysOf(text), (std::vector<std::string>{"version", "size", "about", "nodes",
                                                      "connections", "output", "backdrops"}));
    const Json preset = Json::parse(text);
    // The title is trimmed, and the empty text between title and category adds no key.
    EXPECT_EQ(preset.at("about").dump(), R"({"title":"Curls","category":"Hair"})");
    EXPECT_EQ(preset.at("size"), 12.5);
    // Indented by two spaces.
    EXPECT_EQ(text.substr(0, 18), "{\n  \"version\": 1,\n");
    // Controls come last when they hold something.
    EXPECT_EQ(keysOf(buildPresetJson(graphText, {}, "", "", "", R"({"ctl_a":1})")).back(),
              "controls");
}

TEST(BuildPresetJson, LeavesOutWhatHoldsNothing) {
    // NaN is listed because it compares false with everything: a test for size <= 0 alone would
    // let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::optional<double> size :
         {std::optional<double>(), std::optional(0.0), std::optional(-3.0), std::optional(nan)})
        EXPECT_FALSE(
            Json::parse(buildPresetJson(graphText, size, "", "", "", "")).contains("size"));
    // Texts of white space count as empty, and with no text left the whole "about" object goes.
    const Json blank = Json::parse(buildPresetJson(graphText, 1.0, " \t", "\r\n", "", ""));
    EXPECT_FALSE(blank.contains("about"));
    // Only an array with entries is kept: the first case is empty, the other two are no arrays.
    for (const char* backdrops : {"[]", "{}", "3"}) {
        const std::string text = R"({"nodes":[],"backdrops":)" + std::string(backdrops) + "}";
        EXPECT_FALSE(Json::parse(buildPresetJson(text, {}, "", "", "", "")).contains("backdrops"))
            << backdrops;
    }
    // Controls that do not parse are dropped quietly, whereas a graph that does not parse throws.
    for (const char* controls : {"{}", "[1]", "not json", "3"})
        EXPECT_FALSE(
            Json::parse(buildPresetJson(graphText, {}, "", "", "", controls)).contains("controls"))
            << controls;
    // Backdrops other than objects stay as they were.
    EXPECT_EQ(Json::parse(buildPresetJson(R"({"backdrops":[1,{"a":2}]})", {}, "", "", "", ""))
                  .at("backdrops")
                  .dump(),
              R"([1,{"a":2}])");
}

TEST(BuildPresetJson, DropsTheMetadataOfAnEarlierPresetAndKeepsUnicode) {
    const std::string earlier =
        R"({"size":4,"about":{"title":"x"},"requires":{},"nodes":[],"controls":{"ctl_a":1},)"
        R"("exposed":[],"extra":"Châtain"})";
    // The old metadata goes even though nothing replaces it, while the unknown key "extra"
    // survives.
    const std::string text = buildPresetJson(earlier, {}, "", "", "", "");
    EXPECT_EQ(keysOf(text), (std::vector<std::string>{"nodes", "extra"}));
    EXPECT_NE(text.find("Châtain"), std::string::npos);
    // The byte 0xff never occurs in UTF-8, so the library throws when it writes the title out.
    EXPECT_THROW(buildPresetJson(graphText, {}, "\xff", "", "", ""), Json::type_error);
}

TEST(BuildPresetJson, RefusesGraphsThatAreNoObjects) {
    // The empty text fails to parse and the others parse to the wrong type, yet callers get one
    // and the same message.
    for (const char* text : {"[]", "", "3"}) {
        try {
            buildPresetJson(text, {}, "", "", "", "");
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "the preset is not a JSON object") << text;
        }
    }
}

TEST(PresetGraphText, StripsTheMetadataAndKeepsObjectBackdropsLast) {
    const std::string preset =
        R"({"version":2,"size":10,"about":{"title":"t"},"requires":{"maps":[]},)"
        R"("backdrops":[1,{"title":"b"},"x"],"nodes":[],"exposed":[],"controls":{"ctl_a":1},)"
        R"("output":""})";
    // The entries 1 and "x" are dropped here, although buildPresetJson keeps such entries. The
    // result is compact, without the indentation of a preset.
    EXPECT_EQ(presetGraphText(preset, {}),
              R"({"version":2,"nodes":[],"output":"","backdrops":[{"title":"b"}]})");
    // With no object among the backdrops the key itself goes, while an empty object, as in the
    // next case, is enough to keep it.
    EXPECT_EQ(presetGraphText(R"({"backdrops":[1,"x"],"nodes":[]})", {}), R"({"nodes":[]})");
    EXPECT_EQ(presetGraphText("{ \"backdrops\": [{}], \"output\": \"o\" }", {}),
              R"({"output":"o","backdrops":[{}]})");
    EXPECT_THROW(presetGraphText("[]", {}), std::runtime_error);
}

TEST(PresetGraphText, FitsTheGraphToTheTargetSize) {
    const std::string preset =
        R"({"size":10,"nodes":[{"name":"n","type":"Noise","params":{"amplitude":1,"octaves":3}}]})";
    // The factor is 30 / 10 = 3, so the amplitude, a length, goes from 1 to 3, while the octaves
    // are a count and stay 3.
    const Json params = Json::parse(presetGraphText(preset, 30.0)).at("nodes").at(0).at("params");
    EXPECT_EQ(params.at("amplitude"), 3.0);
    EXPECT_EQ(params.at("octaves"), 3);
    // At equal sizes the amplitude is still written as 1 and not 1.0, so the number was left
    // untouched.
    EXPECT_EQ(Json::parse(presetGraphText(preset, 10.0)).at("nodes").at(0).at("params").dump(),
              R"({"amplitude":1,"octaves":3})");
}

} // namespace
} // namespace velloran
