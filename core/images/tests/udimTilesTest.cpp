/*
 * Checks how names are turned into UDIM patterns and how the tiles of a pattern are found on disk.
 * A pattern comes from a placeholder, which needs no files, or from a tile number, which needs a
 * second tile beside it. Tile file names match without regard to case, but an exactly spelled one
 * is preferred.
 */
#include "images/udimTiles.h"
#include "imageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran {
namespace {

namespace fs = std::filesystem;

class UdimTiles : public testkit::ImageFolderTest {
protected:
    void touch(const std::string& name) {
        fs::create_directories(fs::path(file(name)).parent_path());
        testkit::writeText(file(name), "tile");
    }
    std::vector<int> tilesOf(const std::string& pattern) {
        // Index i stands for tile 1001 + i, so tile 1003 is at index 2 and tile 1100 at 99.
        const std::array<bool, 100> found = findUdimTiles(pattern);
        std::vector<int> tiles;
        for (int i = 0; i < 100; ++i)
            if (found[i])
                tiles.push_back(1001 + i);
        return tiles;
    }
};

TEST_F(UdimTiles, PatternsFromPlaceholders) {
    const struct {
        const char* path;
        const char* pattern;
    } cases[] = {
        {"maps/skin_<udim>.exr", "maps/skin_<UDIM>.exr"},
        {"a/b.%(UDIM)d.tif", "a/b.<UDIM>.tif"},
        {"a\\b.<UDIM>.png", "a\\b.<UDIM>.png"},
        {"b_%(UDIM)d_<udim>.png", "b_%(UDIM)d_<UDIM>.png"}, // "<udim>" is looked for first
        {"<UDIM>.<udim>", "<UDIM>.<udim>"},
        {"x<udim>/a.png", ""}, // the folder part is never searched
        {"plain.png", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(udimPattern(c.path), c.pattern) << c.path;
}

TEST_F(UdimTiles, PatternsFromTileNumbersNeedAnotherTile) {
    // skin.0999 and skin.1000 are below 1001, so skin.1001 stays alone. t.1001.1050 would need a
    // tile such as t.1002.1050, as t.1001.1051 differs after the first number.
    for (const char* name :
         {"x/1001.png", "x/1002.png", "x/img1001.png", "x/img1002.png", "x/skin.0999.png",
          "x/skin.1000.png", "x/skin.1001.png", "y/t.1001.1050.png", "y/t.1001.1051.png",
          "z/a-1010_b.png", "z/a-1020_b.png"})
        touch(name);
    const struct {
        const char* path;
        // Holds its own text, since file() makes some of the patterns at run time.
        std::string pattern;
    } cases[] = {
        {"x/1001.png", file("x/<UDIM>.png")},
        {"x/img1001.png", ""},     // no separator before the digits
        {"x/skin.0999.png", ""},   // out of range
        {"x/skin.1001.png", ""},   // a lone tile is a single image
        {"y/t.1001.1050.png", ""}, // the first number decides; t.1001.1051 does not count
        {"z/a-1010_b.png", file("z/a-<UDIM>_b.png")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(udimPattern(file(c.path)), c.pattern) << c.path;
}

TEST_F(UdimTiles, FindsTilesIgnoringCase) {
    for (const char* name :
         {"d/skin.1003.PNG", "d/skin.10030.png", "d/skin.1003.png.bak", "d/skin.1101.png",
          "d/skin.1000.png", "d/SKIN.1100.png", "d/skin.10a1.png"})
        touch(name);
    // The others drop out for a fifth digit, a longer ending, a number outside 1001-1100 or a
    // letter among the digits.
    EXPECT_EQ(tilesOf(file("d/Skin.<UDIM>.png")), (std::vector<int>{1003, 1100}));
    EXPECT_EQ(tilesOf(file("missing/Skin.<UDIM>.png")), std::vector<int>{});
    EXPECT_EQ(detail::udimTileFile(file("d/Skin.<UDIM>.png"), 1003), file("d/skin.1003.PNG"));
    EXPECT_EQ(detail::udimTileFile(file("d/Skin.<UDIM>.png"), 1004), "");
}

TEST_F(UdimTiles, TheExactNameWinsOverTheListedOne) {
    touch("e/t.1001.png");
    touch("e/T.1001.png");
    const std::string pattern = file("e/t.<UDIM>.png");
    EXPECT_EQ(detail::udimTileFile(pattern, 1001), file("e/t.1001.png"));
    EXPECT_EQ(detail::udimTileFile(pattern, 1001, file("e/T.1001.png")), file("e/t.1001.png"));
    // No x.1001.png exists, so the listed name passed in is returned although it does not fit the
    // pattern.
    EXPECT_EQ(detail::udimTileFile(file("e/x.<UDIM>.png"), 1001, file("e/T.1001.png")),
              file("e/T.1001.png"));
}

TEST_F(UdimTiles, APlaceholderInTheFolderLooksForExactNames) {
    touch("f1001/a.png");
    touch("f1005/a.png");
    touch("F1006/a.png");
    // F1006 differs in case from the pattern, and folder names are not matched loosely.
    EXPECT_EQ(tilesOf(file("f<UDIM>/a.png")), (std::vector<int>{1001, 1005}));
}

TEST(UdimTilePath, ReplacesTheFirstPlaceholder) {
    EXPECT_EQ(udimTilePath("a/<UDIM>/b.<UDIM>.png", 1042), "a/1042/b.<UDIM>.png");
    EXPECT_EQ(udimTilePath("plain.png", 1001), "plain.png");
}

} // namespace
} // namespace velloran
