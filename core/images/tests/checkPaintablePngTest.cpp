/*
 * Pins which paths may be painted: the extension of the last path component decides, in either
 * case, and the refusal's wording is compared whole.
 */
#include "images/checkPaintablePng.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

TEST(checkPaintablePng, AcceptsOnlyPngExtensions) {
    for (const char* path : {"maps/Density.PNG", "a.b.png", "C:\\maps\\x.png", "d.png:stream"})
        EXPECT_NO_THROW(checkPaintablePng(path)) << path;
    // ".png" has no name before its dot, and in "a:b.png" the part before the colon, "a", is what
    // counts.
    for (const char* path :
         {"density.jpg", "density", "density.png.bak", ".png", "maps/.png", "x.png/..", "a:b.png"})
        EXPECT_THROW(checkPaintablePng(path), std::runtime_error) << path;
    try {
        checkPaintablePng("density.jpg");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "density.jpg is not a PNG, and painting writes PNG: link the map to "
                               "its image again (Relink Image), which paints a PNG copy");
    }
}

} // namespace
} // namespace velloran
