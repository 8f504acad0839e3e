/*
 * Checks how the maps a preset requires are read from its JSON, and which malformed parts are
 * skipped, replaced by defaults or refused.
 */
#include "presets/readPresetMaps.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

TEST(ReadPresetMaps, ReadsEachNamedMap) {
    // Of the six entries three are skipped: the one with an empty name, the one without a name and
    // the bare number.
    const std::vector<RequiredMap> maps =
        readPresetMaps(R"({"requires":{"maps":[{"name":"clump"},{"name":""},{"kind":"texture"},3,)"
                       R"({"name":" tint ","kind":"texture","value":0.5,"color":[1,"x",0.5]},)"
                       R"({"name":"len","kind":2,"value":"2","color":"red"}]}})");
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0].name, "clump");
    EXPECT_EQ(maps[0].kind, "guides");
    EXPECT_EQ(maps[0].value, 0.0);
    EXPECT_TRUE(maps[0].color.empty());
    EXPECT_EQ(maps[1].name, " tint ");
    EXPECT_EQ(maps[1].kind, "texture");
    EXPECT_EQ(maps[1].value, 0.5);
    // The "x" is left out and the numbers around it close up.
    EXPECT_EQ(maps[1].color, (std::vector<double>{1.0, 0.5}));
    // Members of the wrong type fall back to the defaults of absent ones.
    EXPECT_EQ(maps[2].kind, "guides");
    EXPECT_EQ(maps[2].value, 0.0);
    EXPECT_TRUE(maps[2].color.empty());
}

TEST(ReadPresetMaps, MalformedRequirementsGiveNothing) {
    for (const char* text : {"{}", R"({"requires":[]})", R"({"requires":{}})",
                             R"({"requires":{"maps":{}}})", R"({"requires":{"maps":[]}})"})
        EXPECT_TRUE(readPresetMaps(text).empty()) << text;
    // Only a preset that is no object at all throws.
    EXPECT_THROW(readPresetMaps("[]"), std::runtime_error);
}

} // namespace
} // namespace velloran
