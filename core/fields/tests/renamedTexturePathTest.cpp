/*
 * Checks which texture paths are taken as named after a map, and the path each gets when the map
 * is renamed.
 */
#include "fields/renamedTexturePath.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(renamedTexturePath, RenamesFilesNamedAfterTheMap) {
    struct Case {
        std::string path;
        std::string renamed;
    };
    // The file name must be the map name or end in "_" and that name. A trailing "_2" is dropped
    // and backslashes become slashes. An empty result means no match.
    const Case cases[] = {
        {"maps/hair.png", "maps/beard.png"},
        {"C:\\maps\\groom_hair.png", "C:/maps/groom_beard.png"},
        {"maps/hair_2.png", "maps/beard.png"},
        {"maps/groom_hair_12.exr", "maps/groom_beard.exr"},
        {"hair", "beard"},
        {"maps/_hair.png", ""},
        {"maps/chair.png", ""},
        {"maps/hair_.png", ""},
        {"maps/hair_x2.png", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renamedTexturePath(c.path, "hair", "beard"), c.renamed) << c.path;
    EXPECT_EQ(renamedTexturePath("maps/hair.png", "", "beard"), "");
}

} // namespace
} // namespace velloran
