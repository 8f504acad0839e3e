// A bake beside the groom is named by its short path; anywhere else in full.
#include "app/panels/bakeFolderText.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(BakeFolderText, ShortBesideTheGroomAndInFullElsewhere) {
    // The third row needs its ".." and trailing slash cleaned before comparing. The groom's own
    // folder stays in full, and so does "/work/grooms-old", which shares leading characters with
    // "/work/grooms" but is not inside it. Without a groom path there is nothing to shorten
    // against.
    const struct {
        const char* folder;
        const char* groom;
        const char* shown;
    } cases[] = {
        {"/work/grooms/hero_cards", "/work/grooms/hero.groom", "hero_cards"},
        {"/work/grooms/bakes/hero", "/work/grooms/hero.groom", "bakes/hero"},
        {"/work/grooms/../grooms/hero_cards/", "/work/grooms/hero.groom", "hero_cards"},
        {"/work/other/hero_cards", "/work/grooms/hero.groom", "/work/other/hero_cards"},
        {"/work/grooms", "/work/grooms/hero.groom", "/work/grooms"},
        {"/work/grooms-old/cards", "/work/grooms/hero.groom", "/work/grooms-old/cards"},
        {"/work/grooms/hero_cards", "", "/work/grooms/hero_cards"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bakeFolderText(c.folder, c.groom).toStdString(), c.shown) << c.folder;
}

} // namespace
} // namespace velloran::app
