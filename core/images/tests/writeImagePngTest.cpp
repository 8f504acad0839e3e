#include "images/writeImagePng.h"
#include "imageTestSupport.h"
#include "images/Texture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

class WriteImagePng : public testkit::ImageFolderTest {
protected:
    testkit::PngContents written(const Texture& texture) {
        const std::string path = file("map.png");
        writeImagePng(texture, path);
        return testkit::readPngWithLibpng(testkit::readBytes(path))
            .value_or(testkit::PngContents{});
    }
};

TEST_F(WriteImagePng, OpaqueGreyBecomesOneChannel) {
    // Rows from the top: 0.5 then 1.2 (clamped) and -1 (clamped).
    const Texture texture(
        2, 2, {0.5f, 0.5f, 0.5f, 1, 0.2f, 0.2f, 0.2f, 1.0f, 1.2f, 1.2f, 1.2f, 1, -1, -1, -1, 1.5f},
        8);
    const testkit::PngContents png = written(texture);
    EXPECT_EQ(png.colourType, 0);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.bytes, (std::vector<uint8_t>{128, 51, 255, 0}));
}

TEST_F(WriteImagePng, OneTranslucentTexelMakesItRgba) {
    std::vector<float> pixels(3 * 2 * 4, 0.25f);
    for (std::size_t t = 0; t < 6; ++t)
        pixels[4 * t + 3] = 1.0f;
    pixels[4 * 4 + 3] = 254 / 255.0f;
    const testkit::PngContents png = written(Texture(3, 2, pixels, 8));
    EXPECT_EQ(png.colourType, 6);
    ASSERT_EQ(png.bytes.size(), 24u);
    EXPECT_EQ(png.bytes[4 * 4 + 3], 254);
    EXPECT_EQ(png.bytes[0], 64);
    EXPECT_EQ(png.bytes[3], 255);
}

TEST_F(WriteImagePng, RefusesUdimSets) {
    try {
        writeImagePng(Texture(file("t.<UDIM>.png")), file("map.png"));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "a scalp map is one image over UVs 0-1: UDIM tile sets can't "
                                   "be used as scalp maps");
    }
}

} // namespace
} // namespace velloran
