/*
 * Checks that a card bake reaches the disk completely or not at all. A bake shared by the tests is
 * written under a prefix, and the files are read back and compared with the bytes in memory. The
 * failure tests compare the folder's contents to show that a refused prefix leaves nothing behind
 * and that a write failing partway leaves the earlier files as they were.
 */
#include "cards/writeCardAtlas.h"

#include "cardBakeFixtures.h"
#include "cards/CardAtlas.h"
#include "cards/bakeCards.h"
#include "cards/cardsFolder.h"
#include "cards/cardsPreview.h"
#include "images/Texture.h"
#include "images/loadTexture.h"
#include "images/sampleEncodings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velloran {
namespace {

class WriteCardAtlas : public fixtures::BakeFolderTest {
protected:
    // Baked on first use and then shared by the tests as a constant, so no test pays for it twice
    // or can change it for another.
    static const CardBake& bake() {
        static const CardBake baked = bakeCards(fixtures::strandsWithCards(), nullptr, 32, 1.0f);
        return baked;
    }

    // Lists bare names from the whole tree, folders included, so a leftover file at any depth
    // appears. Directory iteration has no fixed order, hence the sort.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The map's file read back as one byte per channel.
std::vector<uint8_t> channelsOf(const std::string& path, int channels) {
    const std::shared_ptr<const Texture> texture = loadTexture(path);
    const Texture::Image& image = *texture->image();
    std::vector<uint8_t> bytes;
    // The loaded image has four values per texel whatever the file stores, so only the leading
    // channels the map really uses are kept. The result then has the same layout as the bake's
    // byte arrays.
    for (std::size_t t = 0; t < image.pixels.size() / 4; ++t)
        for (int j = 0; j < channels; ++j)
            bytes.push_back(toUnorm8(image.pixels[4 * t + static_cast<std::size_t>(j)]));
    return bytes;
}

TEST_F(WriteCardAtlas, WritesTheMapsAtlasAndPreviewAndReturnsTheSignature) {
    const std::string prefix = path("out/fox_");
    const std::string signature = writeCardAtlas(bake(), prefix, true);
    EXPECT_EQ(signature.rfind("Cards:", 0), 0u) << signature;
    // The list is exact, so a staged file left under another name would fail it too. The "out"
    // entry is the subfolder named in the prefix.
    EXPECT_EQ(folderEntries(),
              (std::vector<std::string>{"fox_AO.tga", "fox_Atlas.json", "fox_Attribute.tga",
                                        "fox_Color.tga", "fox_Coverage.tga", "fox_Depth.tga",
                                        "fox_Preview.png", "fox_Tangent.tga", "out"}));
    EXPECT_TRUE(cardMapsExist(prefix));

    const CardMapBytes& b = bake().mapBytes;
    EXPECT_EQ(channelsOf(prefix + "Depth.tga", 1), b.depth);
    EXPECT_EQ(channelsOf(prefix + "Coverage.tga", 1), b.coverage);
    EXPECT_EQ(channelsOf(prefix + "Tangent.tga", 3), b.tangent);
    EXPECT_EQ(channelsOf(prefix + "Attribute.tga", 4), b.attribute);
    EXPECT_EQ(channelsOf(prefix + "AO.tga", 1), b.ao);
    // The colour file has four channels where the bake keeps three, with coverage as the alpha.
    // The two sides therefore step by 4 and by 3: texel 2 starts at byte 8 here and at byte 6 in
    // the bake. TGA stores blue first, so swapped channels would show in red and blue.
    const std::vector<uint8_t> color = channelsOf(prefix + "Color.tga", 4);
    for (std::size_t t = 0; t < b.coverage.size(); ++t) {
        ASSERT_EQ(color[4 * t], b.color[3 * t]) << t;
        ASSERT_EQ(color[4 * t + 2], b.color[3 * t + 2]) << t;
        ASSERT_EQ(color[4 * t + 3], b.coverage[t]) << t;
    }

    std::ifstream json(prefix + "Atlas.json", std::ios::binary);
    std::stringstream text;
    text << json.rdbuf();
    EXPECT_EQ(parseCardAtlas(text.str()).cards.size(), 3u);

    const std::vector<uint8_t> preview = channelsOf(prefix + "Preview.png", 4);
    ASSERT_EQ(preview.size(), 4 * b.coverage.size());
    for (std::size_t t = 0; t < b.coverage.size(); ++t)
        ASSERT_EQ(preview[4 * t + 3], b.coverage[t]) << t;
    // The external PNG check runs only where the tool is installed; elsewhere the test passes
    // without it.
    if (std::system("command -v pngcheck > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("pngcheck -q '" + prefix + "Preview.png'").c_str()), 0);
    }

    // A rebuilt preview matches the written one.
    const std::vector<uint8_t> written = fixtures::fileBytes(prefix + "Preview.png");
    // The written preview is removed first, so the bytes compared below can only come from the
    // rebuild. That call gets nothing but the prefix and has to work from the files already on
    // disk.
    std::filesystem::remove(prefix + "Preview.png");
    writeCardsPreview(prefix);
    EXPECT_EQ(fixtures::fileBytes(prefix + "Preview.png"), written);
}

// Either character in the prefix is refused before anything is written, which the empty folder at
// the end confirms. The message quotes the full prefix, path included.
TEST_F(WriteCardAtlas, RefusesAPrefixTheManifestCannotHold) {
    for (const char* name : {"a;b_", "a=b_"}) {
        const std::string prefix = path(name);
        try {
            writeCardAtlas(bake(), prefix, true);
            // Reached only if nothing was thrown; without it a missing error would go unnoticed.
            ADD_FAILURE() << "no error for " << name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "the cards prefix '" + prefix + "' holds ';' or '='");
        }
    }
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(WriteCardAtlas, AFailedWriteKeepsThePreviousBakeAndNoStagedFile) {
    const std::string prefix = path("fox_");
    writeCardAtlas(bake(), prefix, true);
    // Atlas.json links into a folder that is gone: its text cannot be staged beside it.
    std::filesystem::remove(prefix + "Atlas.json");
    std::filesystem::create_symlink(path("gone/fox_Atlas.json"), prefix + "Atlas.json");
    // Contents are keyed by name, so one comparison catches a changed file, a missing one and an
    // extra one. The dangling link is listed as well.
    std::map<std::string, std::vector<uint8_t>> before;
    for (const std::string& name : folderEntries())
        before[name] = fixtures::fileBytes(path(name));

    // Baked with different settings, so a map replaced before the failure would no longer match
    // the bytes recorded above.
    const CardBake other = bakeCards(fixtures::strandsWithCards(), nullptr, 16, 0.0f);
    try {
        writeCardAtlas(other, prefix, true);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The error names the final path of the atlas rather than that of a staged file.
        EXPECT_EQ(std::string(e.what()), "can't write " + prefix + "Atlas.json");
    }
    std::map<std::string, std::vector<uint8_t>> after;
    for (const std::string& name : folderEntries())
        after[name] = fixtures::fileBytes(path(name));
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace velloran
