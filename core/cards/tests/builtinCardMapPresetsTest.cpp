/*
 * Holds the built-in presets to a written-out table and checks that their channels use names from
 * the card map catalog. Presets and their files are looked up by position, so their order is part
 * of what is tested, not just their contents. The default-constructed preset is checked
 * separately, because a preset that leaves a field unset takes its value from there.
 */
#include "cards/builtinCardMapPresets.h"

#include "cards/cardMapCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

// Keeps the file order, so that comparing the result with a list checks the order of the maps too.
std::vector<std::string> mapNames(const CardMapPreset& preset) {
    std::vector<std::string> names;
    for (const CardMapFile& file : preset.files)
        names.push_back(file.map);
    return names;
}

TEST(BuiltinCardMapPresets, FourPresetsInOrderWithTheirFiles) {
    const std::vector<CardMapPreset>& presets = builtinCardMapPresets();
    // Has to stop the test on a mismatch: the loop below runs over presets.size() and would read
    // past the four expected entries if there were more.
    ASSERT_EQ(presets.size(), 4u);
    const struct {
        const char* name;
        const char* format;
        const char* normal;
        std::vector<std::string> maps;
    } expected[] = {
        {"Unreal Hair Cards",
         "tga",
         "directx",
         {"Depth", "Coverage", "Tangent", "Attribute", "Color", "AO"}},
        {"Unreal (packed)", "tga", "directx", {"Color", "Data", "Tangent"}},
        {"Unity HDRP Hair", "png", "opengl", {"BaseColor", "Normal", "Mask", "Tangent", "Data"}},
        {"Separate maps (all)",
         "png",
         "opengl",
         {"Albedo", "Alpha", "Depth", "Direction", "Tangent", "Normal", "Root", "ID", "Seed", "AO",
          "Specular", "Translucency", "RootUV", "Iridescence"}},
    };
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const CardMapPreset& preset = presets[i];
        SCOPED_TRACE(preset.name);
        EXPECT_EQ(preset.name, expected[i].name);
        EXPECT_EQ(preset.format, expected[i].format);
        EXPECT_EQ(preset.normal, expected[i].normal);
        EXPECT_EQ(preset.bitDepth, 8);
        // Built-in presets are marked as such and have no path.
        EXPECT_TRUE(preset.builtin);
        EXPECT_TRUE(preset.path.empty());
        EXPECT_FALSE(preset.description.empty());
        EXPECT_EQ(mapNames(preset), expected[i].maps);
        for (const CardMapFile& file : preset.files)
            EXPECT_EQ(file.colorSpace, "auto") << file.map;
    }
    // File 4 of the first preset is "Color". The trailing "?" marks a channel as optional and is
    // part of the stored string.
    EXPECT_EQ(presets[0].files[4].channels,
              (std::vector<std::string>{"color.r", "color.g", "color.b", "iridescence?"}));
    EXPECT_EQ(presets[2].files[2].channels,
              (std::vector<std::string>{"0", "ao", "root", "specular"}));
}

TEST(BuiltinCardMapPresets, EveryChannelIsAKnownNameOrAnOptionalOne) {
    const std::vector<std::string> names = cardMapChannelNames();
    for (const CardMapPreset& preset : builtinCardMapPresets())
        for (const CardMapFile& file : preset.files)
            for (std::string channel : file.channels) {
                // channel is a copy, so dropping the mark leaves the preset as it was:
                // "iridescence?" is looked up as "iridescence". An optional channel still has to
                // be a known name.
                if (channel.back() == '?')
                    channel.pop_back();
                EXPECT_NE(std::find(names.begin(), names.end(), channel), names.end())
                    << preset.name << " " << file.map << " " << channel;
            }
}

TEST(BuiltinCardMapPresets, ADefaultPresetIsATgaWithNothingInIt) {
    const CardMapPreset preset;
    EXPECT_EQ(preset.format, "tga");
    EXPECT_EQ(preset.bitDepth, 8);
    // The default is "opengl" although the default format is "tga". The two built-in tga presets
    // use "directx" and therefore have to set it themselves.
    EXPECT_EQ(preset.normal, "opengl");
    EXPECT_TRUE(preset.files.empty());
    EXPECT_FALSE(preset.builtin);
    EXPECT_TRUE(preset.name.empty());
}

} // namespace
} // namespace velloran
