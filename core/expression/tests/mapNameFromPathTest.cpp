/*
 * Checks which map name is taken from a path, with a table of paths and expected names.
 */
#include "expression/mapNameFromPath.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Trailing slashes of both kinds are dropped before the last part is taken. Known image extensions
// go, in any letter case, but only after a separator: density.png alone stays whole.
TEST(MapNameFromPath, ReadsTheMapAPathNames) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"density", "density"},
        {"density.png", "density.png"},
        {"${DESC}/paintmaps/density/", "density"},
        {"${DESC}/paintmaps/density//\\", "density"},
        {"a/b/density.PTX", "density"},
        {"C:\\maps\\tint.TiFf", "tint"},
        {"maps/clump.mask.exr", "clump.mask"},
        {"maps/notes.txt", "notes.txt"},
        {"${DESC}", "${DESC}"},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapNameFromPath(c.path), c.name) << c.path;
}

} // namespace
} // namespace velloran
