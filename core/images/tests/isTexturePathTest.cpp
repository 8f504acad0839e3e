/*
 * Checks by a table of paths which names count as textures, judged by text alone, since none of
 * these files is created.
 */
#include "images/isTexturePath.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(IsTexturePath, KnowsImageExtensionsAndThePlaceholder) {
    // Extensions match in either case and only in the last path component, after a slash or
    // backslash. An .exr name passes with the upper-case placeholder but not without it.
    const struct {
        const char* path;
        bool texture;
    } cases[] = {
        {"photo.JPG", true},
        {"a/b.c/d.Png", true},
        {"skin_<UDIM>.exr", true},
        {"maps/skin.<UDIM>", true},
        {"x.jpeg", true},
        {"x.tga", true},
        {"x.bmp", true},
        {"x.psd", true},
        {"x.gif", true},
        {"x.HDR", true},
        {"x.pic", true},
        {"x.pnm", true},
        {"x.ppm", true},
        {"x.pgm", true},
        {"a\\b.png", true},
        {"a/b.png/c", false},
        {"a\\b.png\\c", false},
        {"archive.zip", false},
        {"name.", false},
        {"skin_<udim>", false},
        {"png", false},
        {"", false},
        {"x.exr", false},
        {"x.png.bak", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTexturePath(c.path), c.texture) << c.path;
}

} // namespace
} // namespace velloran
