/*
 * Tests how a file description, a list of channel texts plus a colour space, becomes interleaved
 * float pixels. smallMaps supplies four texels with known values, fileOf builds a description by
 * hand and builtinFile fetches one from the presets. resolveMapChannels returns the pixels and
 * reports the samples per texel through its channels argument, which the checks use as the stride.
 * packMapChannels, which writes a single channel into such pixels, is also tested alone.
 */
#include "cards/resolveMapChannels.h"

#include "cards/builtinCardMapPresets.h"
#include "cards/translucencyMap.h"
#include "images/sampleEncodings.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Maps of 2 x 2 texels; texel t holds values built from t so every map is told apart.
CardMaps smallMaps(bool iridescence) {
    CardMaps maps;
    maps.size = 2;
    maps.hasIridescence = iridescence;
    for (int t = 0; t < 4; ++t) {
        const float f = static_cast<float>(t);
        maps.coverage.push_back(0.1f + 0.1f * f);
        maps.depth.push_back(0.5f);
        maps.ao.push_back(1.0f - 0.2f * f);
        maps.rootU.push_back(0.25f * f);
        maps.rootV.push_back(0.75f);
        maps.seed.push_back(0.5f);
        maps.rootToTip.push_back(0.25f * f);
        maps.clumpId.push_back(0.3f);
        // The channel keeps its four values with the flag off, so its size does not depend on the
        // flag.
        maps.iridescence.push_back(iridescence ? 0.6f : 0.0f);
        maps.thickness.push_back(f);
        maps.tangent.insert(maps.tangent.end(), {0, 1, 0});
        maps.normal.insert(maps.normal.end(), {0, 1, 0});
        maps.color.insert(maps.color.end(), {0.5f, 0.5f, 0.5f});
    }
    maps.tangent[0] = 0.6f; // texel 0: (0.6, 0.8, 0) after the next line
    maps.tangent[1] = 0.8f;
    maps.tangent[3] = 0.0f; // texel 1: no length across the card
    maps.tangent[4] = 0.0f;
    maps.tangent[5] = 1.0f;
    return maps;
}

CardMapFile fileOf(std::vector<std::string> channels, std::string colorSpace = "auto") {
    CardMapFile file;
    file.map = "M";
    file.channels = std::move(channels);
    file.colorSpace = std::move(colorSpace);
    return file;
}

// The reference points into the list that builtinCardMapPresets returns, so that list must outlive
// the call. preset is a position and has to be valid; an unknown map name throws and fails the
// test.
const CardMapFile& builtinFile(std::size_t preset, const std::string& map) {
    for (const CardMapFile& file : builtinCardMapPresets()[preset].files)
        if (file.map == map)
            return file;
    throw std::logic_error("no such file");
}

TEST(ResolveMapChannels, ChannelCountsFollowTheKeptChannels) {
    // An optional channel vanishes when the maps lack its source, so Color has 3 or 4 channels,
    // and a file with nothing but "iridescence?" can end with 0 channels and no pixels.
    const struct {
        const char* name;
        CardMapFile file;
        bool iridescence;
        int32_t channels;
    } cases[] = {
        {"Color without iridescence", builtinFile(0, "Color"), false, 3},
        {"Color with iridescence", builtinFile(0, "Color"), true, 4},
        {"iridescence? alone, none", builtinFile(3, "Iridescence"), false, 0},
        {"iridescence? alone, some", builtinFile(3, "Iridescence"), true, 1},
        {"Direction", builtinFile(3, "Direction"), false, 3},
        {"one", fileOf({"depth"}), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t channels = -1;
        const std::vector<float> pixels =
            resolveMapChannels(smallMaps(c.iridescence), c.file, "opengl", "png", channels);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(pixels.size(), 4u * static_cast<std::size_t>(c.channels));
    }
}

TEST(ResolveMapChannels, FlowComesFromTheTangentAndItsBlueStaysZero) {
    int32_t channels = 0;
    const std::vector<float> p = resolveMapChannels(smallMaps(false), builtinFile(3, "Direction"),
                                                    "opengl", "png", channels);
    ASSERT_EQ(channels, 3);
    // Flow moves -1 to 1 into 0 to 1: 0.5 + 0.5 x 0.6 = 0.8 and 0.5 + 0.5 x 0.8 = 0.9.
    EXPECT_FLOAT_EQ(p[0], 0.8f);
    EXPECT_FLOAT_EQ(p[1], 0.9f);
    EXPECT_EQ(p[3], 0.5f) << "a zero tangent across the card points up the texture";
    EXPECT_EQ(p[4], 1.0f);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(p[t * 3 + 2], 0.0f);
}

TEST(ResolveMapChannels, NormalConventionColourSpaceAndDerivedMaps) {
    const CardMaps maps = smallMaps(false);
    int32_t channels = 0;
    // The normal is (0, 1, 0). The directx convention turns y into -1, stored as 0, while opengl
    // keeps 1, stored as 1.
    EXPECT_EQ(resolveMapChannels(maps, fileOf({"normal.y"}), "directx", "png", channels)[0], 0.0f);
    EXPECT_EQ(resolveMapChannels(maps, fileOf({"normal.y"}), "opengl", "png", channels)[0], 1.0f);
    EXPECT_EQ(resolveMapChannels(maps, fileOf({"tangent.y"}), "directx", "png", channels)[2], 1.0f)
        << "tangent is the same in both conventions";

    // With "auto" the format decides: linear for exr, sRGB for png and tga. A named colour space
    // wins over the format, and the format is read without regard to spaces, a leading dot or
    // case.
    const struct {
        const char* colorSpace;
        const char* format;
        bool srgb;
    } spaces[] = {{"auto", "png", true}, {"auto", "exr", false},   {"auto", "tga", true},
                  {"srgb", "exr", true}, {"linear", "png", false}, {"auto", " .EXR", false}};
    for (const auto& s : spaces) {
        SCOPED_TRACE(std::string(s.colorSpace) + " " + s.format);
        const std::vector<float> p = resolveMapChannels(
            maps, fileOf({"color.g", "ao"}, s.colorSpace), "opengl", s.format, channels);
        EXPECT_EQ(p[0], s.srgb ? linearToSrgb(0.5f) : 0.5f);
        // The two channels are laid out at three samples per texel, so sample 4 is the ao of texel
        // 1: 1 - 0.2 = 0.8.
        EXPECT_FLOAT_EQ(p[4], 0.8f) << "data channels stay linear";
    }

    const std::vector<float> data = resolveMapChannels(
        maps, fileOf({"specular", "translucency", "1-rootuv.u", "1"}), "opengl", "png", channels);
    ASSERT_EQ(channels, 4);
    const std::vector<float> translucency = translucencyMap(maps);
    for (std::size_t t = 0; t < 4; ++t) {
        EXPECT_EQ(data[t * 4], maps.shadeAt(t));
        EXPECT_EQ(data[t * 4 + 1], translucency[t]);
        EXPECT_EQ(data[t * 4 + 2], 1.0f - maps.rootU[t]);
        EXPECT_EQ(data[t * 4 + 3], 1.0f);
    }
    EXPECT_FLOAT_EQ(maps.shadeAt(3), (1.0f - 0.3f) * 0.85f * (0.5f + 0.5f * 0.4f));
}

TEST(ResolveMapChannels, TheTranslucencyCacheIsFilledOnceAndReused) {
    const CardMaps maps = smallMaps(false);
    std::vector<float> cache;
    int32_t channels = 0;
    resolveMapChannels(maps, fileOf({"depth"}), "opengl", "png", channels, cache);
    EXPECT_TRUE(cache.empty());
    resolveMapChannels(maps, fileOf({"translucency"}), "opengl", "png", channels, cache);
    EXPECT_EQ(cache, translucencyMap(maps));
    // These values are not what translucencyMap gives, so getting them back proves that a filled
    // cache is used as it is. A cache therefore belongs to one set of maps and must not be passed
    // along with another.
    cache.assign(4, 0.25f);
    EXPECT_EQ(resolveMapChannels(maps, fileOf({"translucency"}), "opengl", "png", channels, cache),
              cache);
}

TEST(PackMapChannels, WritesOnlyItsOwnSamples) {
    const CardMaps maps = smallMaps(false);
    MapChannelPacking packing;
    packing.maps = &maps;
    // -1 lies outside 0 to 1, so untouched samples stand out. With a stride of 3 and an offset of
    // 1 the four texels land at 1, 4, 7 and 10.
    std::vector<float> pixels(12, -1.0f);
    MapChannelSource constant;
    constant.constant = 0.75f;
    packMapChannels(packing, constant, pixels.data(), 3, 1);
    EXPECT_EQ(pixels,
              (std::vector<float>{-1, 0.75f, -1, -1, 0.75f, -1, -1, 0.75f, -1, -1, 0.75f, -1}));
}

} // namespace
} // namespace velloran
