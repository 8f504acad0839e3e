/*
 * Checks how the paths of a card bake are formed and how they travel in a manifest, a line of
 * key=value entries separated by semicolons. The central value is a prefix such as "d/fox_", to
 * which map names are appended; it can be made from a groom path, recovered from a manifest, or
 * swapped for another. Results use forward slashes even where the input has backslashes.
 */
#include "cards/cardsFolder.h"

#include "cardBakeFixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace velloran {
namespace {

TEST(CardsFolderFor, PutsTheBakeBesideTheGroom) {
    // Only the last extension is dropped, so "b.c.groom" gives "b.c". A name that is nothing but
    // ".groom" has no extension to drop and is kept whole.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\grooms\\fox.groom", "C:/grooms/fox_cards/fox_"},
        {"fox.groom", "fox_cards/fox_"},
        {"C:/a/b.c.groom", "C:/a/b.c_cards/b.c_"},
        {"/home/x/.groom", "/home/x/.groom_cards/.groom_"}};
    for (const auto& [document, prefix] : cases)
        EXPECT_EQ(cardsFolderFor(document), prefix) << document;
}

TEST(CardsPath, JoinsFolderAndName) {
    // The result is a prefix, not a folder: it ends in an underscore, ready for a file name. A
    // slash is added only if the folder doesn't end in one.
    EXPECT_EQ(cardsPath("C:\\out", "hero"), "C:/out/hero_");
    EXPECT_EQ(cardsPath("C:/out/", "hero"), "C:/out/hero_");
    EXPECT_EQ(cardsPath("", "hero"), "hero_");
}

TEST(CardBakeFiles, NamesInMapOrder) {
    EXPECT_EQ(cardMapNames(), (std::vector<std::string>{"Depth", "Coverage", "Tangent", "Attribute",
                                                        "Color", "AO"}));
    EXPECT_EQ(cardMapFilePaths("d/f_").front(), "d/f_Depth.tga");
    const std::vector<std::string> all = cardMapPaths("d/f_");
    // Six maps and then the atlas, which comes last.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[4], "d/f_Color.tga");
    EXPECT_EQ(all[6], "d/f_Atlas.json");
    EXPECT_EQ(atlasPath("p_"), "p_Atlas.json");
    EXPECT_EQ(cardMapFileName("p_", "AO"), "p_AO.tga");
}

TEST(CardsManifest, ListsTheFilesSignatureAndBake) {
    // Lists only three of the six maps, in an order of its own and not that of cardMapNames(). The
    // signature is copied as it stands.
    EXPECT_EQ(cardsManifest("d/fox_", "Cards:42", 3),
              "Color=d/fox_Color.tga;Coverage=d/fox_Coverage.tga;AO=d/fox_AO.tga;"
              "Atlas=d/fox_Atlas.json;Strands=Cards:42;Bake=3");
    EXPECT_EQ(cardsManifest("p_", "", 0),
              "Color=p_Color.tga;Coverage=p_Coverage.tga;AO=p_AO.tga;Atlas=p_Atlas.json;Bake=0");
    const std::string negative = cardsManifest("p_", "", -2);
    // Cutting at the last semicolon isolates the final entry, where the minus sign must survive.
    EXPECT_EQ(negative.substr(negative.rfind(';')), ";Bake=-2");
}

TEST(CardsFolderFromManifest, IsThePrefixOfTheColorEntry) {
    EXPECT_EQ(cardsFolderFromManifest("Color=d/fox_Color.tga"), "d/fox_");
    // The path doesn't end in the name of the colour map, so no prefix can be cut from it.
    EXPECT_EQ(cardsFolderFromManifest("Color=x/y.tga"), "");
    EXPECT_EQ(cardsFolderFromManifest("Bake=1"), "");
    EXPECT_EQ(cardsFolderFromManifest(cardsManifest("a/b_", "N:1", 2)), "a/b_");
}

TEST(RelocateCardsManifest, MovesTheFileEntriesOnly) {
    EXPECT_EQ(relocateCardsManifest("Color=a\\fox_Color.tga;Bake=2", "b/fox_"),
              "Color=b/fox_Color.tga;Bake=2");
    // The signature happens to begin with the old prefix "a/fox_". It must stay as it is, because
    // only file entries move.
    EXPECT_EQ(relocateCardsManifest(cardsManifest("a/fox_", "a/fox_:7", 4), "q/z_"),
              cardsManifest("q/z_", "a/fox_:7", 4));
    // The old prefix, "a/f_", is taken from the Color entry. The AO path doesn't start with it and
    // stays, the blank entry is dropped, and "x", which has no equals sign, passes through.
    EXPECT_EQ(relocateCardsManifest("Color=a/f_Color.tga;;AO=elsewhere/AO.tga;x", "b/"),
              "Color=b/Color.tga;AO=elsewhere/AO.tga;x");
    // With no Color entry there is no old prefix to replace, so the text comes back untouched,
    // trailing semicolons included.
    EXPECT_EQ(relocateCardsManifest("Bake=2;;", "b/"), "Bake=2;;");
}

class CardMapsExist : public fixtures::BakeFolderTest {};

TEST_F(CardMapsExist, NeedsBothColorAndAtlas) {
    const std::string prefix = path("fox_");
    EXPECT_FALSE(cardMapsExist(""));
    EXPECT_FALSE(cardMapsExist(prefix));
    std::ofstream(prefix + "Color.tga") << "x";
    EXPECT_FALSE(cardMapsExist(prefix));
    // Taken away again so that the atlas is also tried on its own; either file alone must not be
    // enough.
    std::filesystem::remove(prefix + "Color.tga");
    std::ofstream(prefix + "Atlas.json") << "{}";
    EXPECT_FALSE(cardMapsExist(prefix));
    std::ofstream(prefix + "Color.tga") << "x";
    // "x" is no real image, so the answer depends on the files being there and not on what they
    // contain.
    EXPECT_TRUE(cardMapsExist(prefix));
}

} // namespace
} // namespace velloran
