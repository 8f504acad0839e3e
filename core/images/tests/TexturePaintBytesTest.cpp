/*
 * Checks the bytes a paint exports, from floats in memory to a PNG on disk. Each test lays out
 * covered columns with columnIslands, so the expected result can be worked out column by column.
 * paddedBytes is the reference: grayBytes, gutterBytes, pngBytes and savePng are compared with it
 * or with the same texels.
 */
#include "images/TexturePaint.h"

#include "imageTestSupport.h"
#include "images/decodeImage.h"
#include "mesh/ScalpMesh.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// Quads covering the given image columns of a w x 1 map, one per span [first, last].
ScalpMesh columnIslands(int32_t width, const std::vector<std::array<int, 2>>& spans) {
    // Spans are inclusive, so the right edge is last + 1: columns 24 to 27 of 64 become u 0.375 to
    // 0.4375.
    std::vector<std::array<float, 2>> uvSpans;
    for (const auto& [first, last] : spans)
        uvSpans.push_back({static_cast<float>(first) / static_cast<float>(width),
                           static_cast<float>(last + 1) / static_cast<float>(width)});
    return testkit::uvSpanQuads(uvSpans);
}

TEST(TexturePaintBytes, PadsIslandsByRings) {
    // Islands at columns 0-3 and 24-27, 20 texels apart.
    const ScalpMesh scalp = columnIslands(64, {{0, 3}, {24, 27}});
    TexturePaint paint(scalp, 64, 1, 0.0f);
    std::vector<float>& pixels = paint.mutablePixels();
    // The value changes at column 12 so that each island pads with its own byte, 51 or 204.
    for (int x = 0; x < 64; ++x)
        pixels[static_cast<std::size_t>(x)] = x < 12 ? 0.2f : 0.8f;

    const std::vector<uint8_t> padded = paint.paddedBytes(8);
    // Eight rings carry column 3 out to 11, and columns 24 and 27 out to 16 and 35. Columns 12 to
    // 15 hold 0.8 in the paint but export 0, being at least nine columns from either island.
    const struct {
        int column;
        uint8_t value;
    } expected[] = {{0, 51}, {11, 51}, {12, 0}, {15, 0}, {16, 204}, {23, 204}, {35, 204}, {36, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(padded[static_cast<std::size_t>(e.column)], e.value) << "column " << e.column;

    const std::vector<uint8_t> plain = paint.paddedBytes(0);
    EXPECT_EQ(plain[3], 51);
    EXPECT_EQ(plain[4], 0) << "covered texels only";
    EXPECT_EQ(paint.grayBytes(0), plain);
}

TEST(TexturePaintBytes, LeavesUncoveredColourTexelsClear) {
    const ScalpMesh scalp = columnIslands(8, {{0, 1}});
    const TexturePaint paint(scalp, 8, 1, std::array<float, 4>{1, 0.5f, 0, 1});
    const std::vector<uint8_t> bytes = paint.paddedBytes(0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<uint8_t>{255, 128, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0, 0}));
    const std::vector<uint8_t> gray = paint.grayBytes(0);
    // Luminance is taken from the rounded bytes: 0.7152 * 128 + 0.2126 * 255 gives 146, while the
    // unrounded 0.5 would give 145.
    EXPECT_EQ(gray[0],
              static_cast<uint8_t>(std::lroundf((0.7152f * (128.0f / 255.0f) + 0.2126f) * 255.0f)));
    const std::vector<uint8_t> gutter = paint.gutterBytes();
    EXPECT_EQ(gutter[8], 255) << "the gutter shows its source";
}

class TexturePaintPng : public testkit::ImageFolderTest {};

TEST_F(TexturePaintPng, SavesThePaddedBytes) {
    const ScalpMesh scalp = columnIslands(16, {{2, 5}, {10, 12}});
    TexturePaint paint(scalp, 16, 4, 0.0f);
    std::vector<float>& pixels = paint.mutablePixels();
    for (std::size_t t = 0; t < pixels.size(); ++t)
        pixels[t] = static_cast<float>(t % 16) / 16.0f;
    const std::string path = file("paint.png");
    paint.savePng(path, 8);
    const auto image = decodeImage(path);
    ASSERT_TRUE(image);
    const std::vector<uint8_t> padded = paint.paddedBytes(8);
    // The decoded image has four floats per texel and the gray export one byte, hence the factor 4
    // here and the stride below.
    ASSERT_EQ(image->pixels.size(), 4 * padded.size());
    for (std::size_t t = 0; t < padded.size(); ++t)
        EXPECT_EQ(std::lroundf(image->pixels[4 * t] * 255.0f), padded[t]) << "texel " << t;
    EXPECT_EQ(paint.pngBytes(8), testkit::readBytes(path));
    testkit::expectCheckerAccepts("pngcheck", "-q " + path, folder);
}

} // namespace
} // namespace velloran
