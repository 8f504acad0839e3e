/*
 * Checks that packRgba joins a colour map and an alpha map of a square image into four bytes per
 * texel, and that it throws when the lengths disagree with the side.
 */
#include "exchange/gltf/packRgba.h"

#include "gltfTestSupport.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(PackRgba, InterleavesColourAndAlphaPerTexel) {
    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> alpha = {100, 101, 102, 103};
    EXPECT_EQ(packRgba(2, rgb, alpha),
              (std::vector<uint8_t>{1, 2, 3, 100, 4, 5, 6, 101, 7, 8, 9, 102, 10, 11, 12, 103}));
    EXPECT_TRUE(packRgba(0, {}, {}).empty());
}

TEST(PackRgba, RefusesMapsOfAnotherSize) {
    // Side 2 means 4 texels, so 12 colour bytes and 4 alpha bytes are the one accepted pair.
    const std::vector<uint8_t> rgb(12), alpha(4);
    const std::string message = "glTF: the baked maps do not match their size";
    test::expectInvalid([&] { packRgba(2, std::vector<uint8_t>(11), alpha); }, message);
    test::expectInvalid([&] { packRgba(2, rgb, std::vector<uint8_t>(5)); }, message);
    test::expectInvalid([&] { packRgba(-1, rgb, alpha); }, message);
}

} // namespace
} // namespace velloran
