/*
 * Checks the 8-bit RGBA bytes made from a float image, and the choice of one channel made in place
 * on existing bytes. Both calls follow one rule: with four channels, a channel from 0 to 3 is
 * shown as grey, while a channel outside that range or a one-channel image keeps its colour. Alpha
 * comes out as 255 in either case.
 */
#include "display/displayTextureBytes.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

Texture::Image imageOf(int32_t width, int32_t height, std::vector<float> pixels) {
    Texture::Image image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

TEST(displayTextureBytes, ClampsRoundsAndShowsTheBottomRowFirst) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One texel wide, two rows: the top row holds the edge values, NaN among them.
    const Texture::Image image = imageOf(1, 2, {-0.2f, 0.5f, 1.7f, nan, 0.25f, 0.0f, 1.0f, 0.6f});
    // 0.25 x 255 = 63.75 rounds to 64 and 0.5 gives 128; -0.2 and NaN give 0, and 1.7 gives 255.
    const struct {
        const char* name;
        int32_t channels;
        int32_t channel;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"colour", 1, -1, {64, 0, 255, 255, 0, 128, 255, 255}},
        {"four channels, no single one", 4, 5, {64, 0, 255, 255, 0, 128, 255, 255}},
        {"channel 1 as grey", 4, 1, {0, 0, 0, 255, 128, 128, 128, 255}},
        {"NaN alpha as grey", 4, 3, {153, 153, 153, 255, 0, 0, 0, 255}},
        {"one channel ignores the channel", 1, 2, {64, 0, 255, 255, 0, 128, 255, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayTextureBytes(image, c.channels, c.channel), c.bytes) << c.name;
}

TEST(displayTextureBytes, RefusesPixelsThatDoNotMatchTheSize) {
    // A 2 x 2 image needs 16 floats, four per texel, and 12 are refused. Size 0 with no pixels is
    // valid and gives no bytes.
    EXPECT_THROW(displayTextureBytes(imageOf(2, 2, std::vector<float>(12, 0.0f)), 4, 0),
                 std::invalid_argument);
    EXPECT_TRUE(displayTextureBytes(imageOf(0, 0, {}), 4, 0).empty());
}

TEST(applyDisplayChannel, GreyOfOneChannelOrOpaqueColour) {
    const std::vector<uint8_t> pixels{10, 20, 30, 40, 50, 60, 70, 80};
    const struct {
        int32_t channels;
        int32_t channel;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {4, 0, {10, 10, 10, 255, 50, 50, 50, 255}},  {4, 3, {40, 40, 40, 255, 80, 80, 80, 255}},
        {4, -1, {10, 20, 30, 255, 50, 60, 70, 255}}, {4, 4, {10, 20, 30, 255, 50, 60, 70, 255}},
        {1, 2, {10, 20, 30, 255, 50, 60, 70, 255}},
    };
    for (const auto& c : cases) {
        // The call writes over its input, so each case starts from a fresh copy.
        std::vector<uint8_t> bytes = pixels;
        applyDisplayChannel(bytes.data(), 2, c.channels, c.channel);
        EXPECT_EQ(bytes, c.bytes) << c.channels << " " << c.channel;
    }
}

} // namespace
} // namespace velloran
