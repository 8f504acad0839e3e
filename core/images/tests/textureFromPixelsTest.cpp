/*
 * Checks that textureFromPixels turns interleaved bytes into RGBA floats, gives the same values
 * for images large enough to be split, and throws TextureError when size and bytes disagree.
 */
#include "images/textureFromPixels.h"
#include "images/TextureError.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(TextureFromPixels, ExpandsEveryChannelCountToRgba) {
    const float g = 128 / 255.0f;
    const float a = 64 / 255.0f;
    const struct {
        int32_t channels;
        std::vector<uint8_t> bytes;
        std::array<float, 4> texel;
    } cases[] = {
        {1, {128}, {g, g, g, 1.0f}},
        {2, {128, 64}, {g, g, g, a}},
        {3, {128, 64, 255}, {g, a, 1.0f, 1.0f}},
        {4, {128, 64, 255, 0}, {g, a, 1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        // One channel is grey, two are grey and alpha, three are colour with alpha 1. Sampling the
        // middle of the only texel returns its value, so exact comparison works.
        const std::shared_ptr<const Texture> texture = textureFromPixels(1, 1, c.channels, c.bytes);
        ASSERT_NE(texture->image(), nullptr);
        EXPECT_EQ(texture->image()->bits, 8);
        EXPECT_EQ(texture->sample(0.5f, 0.5f), c.texel);
    }
}

TEST(TextureFromPixels, LargeImagesConvertInParallelTheSame) {
    const int32_t width = 300;
    const int32_t height = 200; // beyond one task of 16,384 texels
    std::vector<uint8_t> bytes(std::size_t(width) * height * 2);
    // i * 31 alone repeats every 256 bytes, so each block of 16,384 texels would begin alike; i /
    // 7 makes them differ, and a misplaced block shows.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + i / 7);
    const std::shared_ptr<const Texture> texture = textureFromPixels(width, height, 2, bytes);
    const std::vector<float>& pixels = texture->image()->pixels;
    ASSERT_EQ(pixels.size(), std::size_t(width) * height * 4);
    for (std::size_t t = 0; t < std::size_t(width) * height; ++t) {
        ASSERT_EQ(pixels[4 * t + 2], bytes[2 * t] / 255.0f) << t;
        ASSERT_EQ(pixels[4 * t + 3], bytes[2 * t + 1] / 255.0f) << t;
    }
}

TEST(TextureFromPixels, RefusesSizesThatDoNotMatch) {
    // In the first three cases the byte count equals the product, so the channel count or zero
    // width itself must be refused. 2 x 2 x 3 needs 12 bytes, not 11.
    const struct {
        int32_t width, height, channels;
        std::size_t bytes;
    } cases[] = {{1, 1, 5, 5}, {1, 1, 0, 0}, {0, 1, 1, 0}, {1, -2, 1, 2}, {2, 2, 3, 11}};
    for (const auto& c : cases) {
        try {
            textureFromPixels(c.width, c.height, c.channels, std::vector<uint8_t>(c.bytes));
            ADD_FAILURE() << "no error";
        } catch (const TextureError& error) {
            EXPECT_STREQ(error.what(), "textureFromPixels: size does not match its pixels");
        }
    }
}

} // namespace
} // namespace velloran
