/*
 * Pins down how resizeImage treats each axis separately: an axis that shrinks averages the source
 * pixels it covers, and one that grows interpolates with the edge pixels repeated. Small images
 * with counted pixel values make the expected outputs computable by hand. The last test compares
 * results at one thread with results after the thread count is set to 0.
 */
#include "reference/resizeImage.h"

#include "reference/sampleImage.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <random>

namespace velloran {
namespace {

RefImage counting(int32_t width, int32_t height, int32_t channels) {
    RefImage image = zeroImage(width, height, channels);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<float>(i);
    return image;
}

TEST(ResizeImage, ShrinkingTakesBlockMeans) {
    const RefImage out = resizeImage(counting(4, 4, 1), 2, 2);
    // The top left block holds 0, 1, 4 and 5, so its mean is 10 / 4 = 2.5.
    EXPECT_EQ(out.pixels, (std::vector<float>{2.5f, 4.5f, 10.5f, 12.5f}));
}

TEST(ResizeImage, GrowingIsBilinearWithEdgesRepeated) {
    RefImage source = zeroImage(2, 2, 1);
    source.pixels = {0.0f, 4.0f, 8.0f, 12.0f};
    const RefImage out = resizeImage(source, 4, 4);
    // Pixel centres are aligned: output x = 1 reads source position 1.5 / 2 - 0.5 = 0.25, giving
    // 0.25 * 4 = 1. Output x = 0 falls at -0.25 and takes the edge value 0.
    const std::vector<float> row0 = {0.0f, 1.0f, 3.0f, 4.0f};
    for (int y = 0; y < 4; ++y) {
        const float base = y == 0 ? 0.0f : y == 1 ? 2.0f : y == 2 ? 6.0f : 8.0f;
        for (int x = 0; x < 4; ++x)
            EXPECT_FLOAT_EQ(out.at(x, y), base + row0[static_cast<std::size_t>(x)])
                << x << ", " << y;
    }
}

TEST(ResizeImage, ShrinkingOneWayTakesTheCoveringPixelTheOther) {
    // 4 x 2 -> 2 x 4: boxes of two columns and one row.
    const RefImage out = resizeImage(counting(4, 2, 1), 2, 4);
    // Output rows 0 and 1 both lie over source row 0 (0, 1, 2, 3), so they repeat its pair means
    // 0.5 and 2.5.
    EXPECT_EQ(out.pixels, (std::vector<float>{0.5f, 2.5f, 0.5f, 2.5f, 4.5f, 6.5f, 4.5f, 6.5f}));
}

TEST(ResizeImage, EmptySourceOrSizeGivesZeros) {
    RefImage empty = zeroImage(0, 0, 3);
    const RefImage out = resizeImage(empty, 3, 2);
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.channels, 3);
    // 3 x 2 pixels of 3 channels make 18 floats.
    EXPECT_EQ(out.pixels, std::vector<float>(18, 0.0f));
    EXPECT_TRUE(resizeImage(counting(4, 4, 1), 0, 4).pixels.empty());
}

TEST(ConcurrentResizeImage, SameResultAtAnyThreadCount) {
    RefImage image = zeroImage(203, 117, 3);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (float& v : image.pixels)
        v = value(random);
    setThreadCount(1);
    const RefImage serialDown = resizeImage(image, 61, 40);
    const RefImage serialUp = resizeImage(image, 400, 300);
    setThreadCount(0);
    // The comparison is exact, so the way rows are split among threads must not change even the
    // last bit of a sum.
    EXPECT_EQ(resizeImage(image, 61, 40).pixels, serialDown.pixels);
    EXPECT_EQ(resizeImage(image, 400, 300).pixels, serialUp.pixels);
}

} // namespace
} // namespace velloran
