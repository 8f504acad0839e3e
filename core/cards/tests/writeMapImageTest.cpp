/*
 * Checks writeMapImage on small uniform maps: which files each builtin preset gives and in what
 * order, the bytes of a TGA, and how overrides of format, depth and name are honoured or refused.
 * The maps come from uniformMaps, so an expected byte follows from one known value. Files go below
 * the fixture's folder and some are also read by a command-line tool where it is installed.
 */
#include "cards/writeMapImage.h"

#include "cardBakeFixtures.h"
#include "cards/builtinCardMapPresets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace velloran {
namespace {

// Scalar maps get one float per texel, vector maps three: size 2 gives 4 coverage and 12 color
// values. The iridescence map is filled either way, so only the flag differs between the two kinds
// of input.
CardMaps uniformMaps(int32_t size, bool iridescence) {
    CardMaps maps;
    maps.size = size;
    maps.hasIridescence = iridescence;
    const auto n = static_cast<std::size_t>(size * size);
    for (std::vector<float>* map :
         {&maps.coverage, &maps.depth, &maps.ao, &maps.rootU, &maps.rootV, &maps.seed,
          &maps.rootToTip, &maps.clumpId, &maps.iridescence, &maps.thickness})
        map->assign(n, 0.5f);
    // Replaces the 0.5 from the loop, so that AO has a value of its own to look for in the written
    // bytes.
    maps.ao.assign(n, 1.0f);
    for (std::size_t t = 0; t < n; ++t) {
        maps.tangent.insert(maps.tangent.end(), {0, 1, 0});
        maps.normal.insert(maps.normal.end(), {0, 0, 1});
        maps.color.insert(maps.color.end(), {0.5f, 0.5f, 0.5f});
    }
    return maps;
}

// Runs the command and tells whether it exited with 0. A tool that the shell can't find counts as
// a pass, so the tests also run on machines without it.
bool toolPasses(const std::string& tool, const std::string& command) {
    if (std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) != 0)
        return true;
    return std::system(command.c_str()) == 0;
}

class WriteMapImage : public fixtures::BakeFolderTest {};

TEST_F(WriteMapImage, WritesEveryBuiltinPresetsFilesInOrder) {
    const CardMaps maps = uniformMaps(4, false);
    const struct {
        std::size_t preset;
        std::vector<std::string> maps;
        const char* extension;
    } cases[] = {
        {0, {"Depth", "Coverage", "Tangent", "Attribute", "Color", "AO"}, ".tga"},
        {1, {"Color", "Data", "Tangent"}, ".tga"},
        {2, {"BaseColor", "Normal", "Mask", "Tangent", "Data"}, ".png"},
        {3,
         {"Albedo", "Alpha", "Depth", "Direction", "Tangent", "Normal", "Root", "ID", "Seed", "AO",
          "Specular", "Translucency", "RootUV"},
         ".png"},
    };
    for (const auto& c : cases) {
        const CardMapPreset& preset = builtinCardMapPresets()[c.preset];
        SCOPED_TRACE(preset.name);
        const std::string out = path(std::to_string(c.preset));
        const std::vector<std::string> written =
            writeMapImage(maps, preset, CardMapOptions(), out, "hair");
        // Must stop here on a mismatch: the loop indexes c.maps by the position in written.
        ASSERT_EQ(written.size(), c.maps.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i], out + "/hair_" + c.maps[i] + c.extension);
            EXPECT_TRUE(std::filesystem::exists(written[i]));
            if (std::string(c.extension) == ".png") {
                EXPECT_TRUE(toolPasses("pngcheck", "pngcheck -q '" + written[i] + "' > /dev/null"));
            }
        }
    }
}

TEST_F(WriteMapImage, StoresSrgbColourAndConstantsInEightBits) {
    // Unreal Hair Cards' Color file is a TGA: an 18-byte header, then B, G, R per texel.
    CardMapOptions options;
    // With name h, a 2-texel atlas and map Color this expands to h_2_Color.
    options.nameTemplate = "{name}_{res}_{map}";
    const std::vector<std::string> written = writeMapImage(
        uniformMaps(2, false), builtinCardMapPresets()[0], options, folder.string(), "h");
    ASSERT_EQ(written[4], folder.generic_string() + "/h_2_Color.tga");
    const std::vector<uint8_t> color = fixtures::fileBytes(written[4]);
    // Also guards the read of color[18], the first byte after the header.
    ASSERT_EQ(color.size(), 18u + 4 * 3) << "three channels without iridescence";
    // The sRGB curve takes 0.5 to 1.055 * 0.5^(1/2.4) - 0.055 = 0.73536; times 255 that is 187.52,
    // which rounds to 188.
    EXPECT_EQ(color[18], 188) << "linear 0.5";
    const std::vector<uint8_t> ao = fixtures::fileBytes(written[5]);
    EXPECT_EQ(ao[18], 255) << "ao 1";
    const std::vector<std::string> withIridescence = writeMapImage(
        uniformMaps(2, true), builtinCardMapPresets()[0], options, folder.string(), "i");
    // The flag adds a fourth byte per texel: 18 + 16 = 34 bytes instead of 30.
    EXPECT_EQ(fixtures::fileBytes(withIridescence[4]).size(), 18u + 4 * 4);
}

TEST_F(WriteMapImage, HonoursOverridesAndRefusesBadOnes) {
    const CardMaps maps = uniformMaps(4, false);
    const CardMapPreset& unity = builtinCardMapPresets()[2];
    // Depth 0 leaves the choice to the writer, and the upper-case EXR covers the normalising of
    // format names. In the tiffinfo check 2>&1 comes before >/dev/null, so the substitution
    // captures stderr alone and a single warning fails it.
    const struct {
        const char* format;
        int32_t depth;
        const char* extension;
        const char* tool;
        const char* check;
    } formats[] = {{"exr", 0, ".exr", "exrheader", "exrheader '%' > /dev/null"},
                   {"EXR", 32, ".exr", "exrheader", "exrheader '%' > /dev/null"},
                   {"tif", 16, ".tif", "tiffinfo", "test -z \"$(tiffinfo '%' 2>&1 >/dev/null)\""},
                   {"png", 16, ".png", "pngcheck", "pngcheck -q '%' > /dev/null"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(std::string(f.format) + " " + std::to_string(f.depth));
        CardMapOptions options;
        options.formatOverride = f.format;
        options.bitDepthOverride = f.depth;
        const std::string out = path(std::string(f.format) + std::to_string(f.depth));
        const std::vector<std::string> written = writeMapImage(maps, unity, options, out, "hair");
        ASSERT_EQ(written.size(), 5u);
        EXPECT_EQ(written[0], out + "/hair_BaseColor" + f.extension);
        std::string check = f.check;
        check.replace(check.find('%'), 1, written[0]);
        EXPECT_TRUE(toolPasses(f.tool, check)) << check;
    }
    // Each row passes the checks that come before its own: format, then depth, then file name. An
    // empty format and depth 0 mean no override.
    const struct {
        const char* format;
        int32_t depth;
        const char* name;
        const char* message;
    } refused[] = {
        {"jpg", 0, "hair", "unknown format 'jpg': tga, png, tiff or exr"},
        {"tga", 16, "hair", "tga has no 16-bit form"},
        {"", 0, "a:b", "'a:b_BaseColor' can't be a file name"},
    };
    for (const auto& r : refused) {
        CardMapOptions options;
        options.formatOverride = r.format;
        options.bitDepthOverride = r.depth;
        // ADD_FAILURE records without throwing, so the handler doesn't see it; an exception of
        // another type escapes and fails the test.
        try {
            writeMapImage(maps, unity, options, path("refused"), r.name);
            ADD_FAILURE() << r.message << ": written";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    // Works on a copy because the builtin preset is const; the blank name is what the validation
    // refuses.
    CardMapPreset nameless = unity;
    nameless.name = " ";
    EXPECT_THROW(writeMapImage(maps, nameless, CardMapOptions(), path("x"), "hair"),
                 std::runtime_error);
}

} // namespace
} // namespace velloran
