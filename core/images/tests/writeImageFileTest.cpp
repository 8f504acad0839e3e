#include "images/writeImageFile.h"
#include "imageTestSupport.h"
#include "images/imageFormats.h"
#include "images/sampleEncodings.h"

#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>

namespace velloran {
namespace {

class WriteImageFile : public testkit::ImageFolderTest {};

TEST_F(WriteImageFile, RefusesWhatNoWriterTakes) {
    const struct {
        std::string format;
        int32_t bits, width, height, channels;
        std::size_t samples;
        const char* message;
    } cases[] = {
        {"png", 32, 2, 2, 1, 4, "no 32-bit png files"},
        {"jpg", 8, 2, 2, 1, 4, "no 8-bit jpg files"},
        {"tga", 16, 2, 2, 1, 4, "no 16-bit tga files"},
        {"exr", 8, 2, 2, 1, 4, "no 8-bit exr files"},
        {" .TIF ", 12, 2, 2, 1, 4, "no 12-bit tiff files"},
        {"png", 8, 2, 2, 2, 8, "writeImageFile: 1, 3 or 4 channels"},
        {"jpg", 8, 2, 2, 5, 20, "writeImageFile: 1, 3 or 4 channels"},
        {"png", 8, 2, 2, 3, 11, "writeImageFile: pixel count does not match the size"},
        {"png", 8, 0, 2, 1, 0, "writeImageFile: pixel count does not match the size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            writeImageFile(file("bad"), c.format, c.bits, c.width, c.height, c.channels,
                           std::vector<float>(c.samples));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file("bad")));
}

// The four samples of a 2 x 2 grey file as the format's reader gives them: integers, or the
// bits of halves and floats.
std::vector<uint32_t> storedSamples(const std::string& path, const std::string& format, int bits) {
    std::vector<uint32_t> stored;
    if (format == "png") {
        const std::optional<testkit::PngContents> png =
            testkit::readPngWithLibpng(testkit::readBytes(path));
        if (!png || png->bitDepth != bits)
            return {};
        for (std::size_t i = 0; i < 4; ++i)
            stored.push_back(bits == 8 ? png->bytes[i]
                                       : uint32_t(png->bytes[2 * i]) << 8 | png->bytes[2 * i + 1]);
    } else if (format == "tga") {
        const std::vector<uint8_t> tga = testkit::readBytes(path);
        stored.assign(tga.begin() + 18, tga.end());
    } else if (format == "tiff") {
        const std::optional<testkit::TiffContents> tiff = testkit::readTiffWithLibtiff(path);
        if (!tiff || tiff->bitsPerSample != bits)
            return {};
        const std::size_t width = static_cast<std::size_t>(bits / 8);
        for (std::size_t i = 0; i < 4; ++i) {
            uint32_t value = 0;
            for (std::size_t k = 0; k < width; ++k)
                value |= uint32_t(tiff->bytes[i * width + k]) << (8 * k);
            stored.push_back(value);
        }
    } else {
        const testkit::ExrContents exr = testkit::readExrWithOpenExr(path);
        for (std::size_t i = 0; i < 4; ++i)
            stored.push_back(bits == 16 ? exr.channels[0].halves[i]
                                        : std::bit_cast<uint32_t>(exr.channels[0].floats[i]));
    }
    return stored;
}

TEST_F(WriteImageFile, ClampsIntegerSamplesAndKeepsFloats) {
    const std::vector<float> samples = {1.5f, -0.2f, 0.5f, 1.0f};
    const std::vector<uint32_t> floatBits = {0x3FC00000, 0xBE4CCCCD, 0x3F000000, 0x3F800000};
    const struct {
        const char* format;
        int32_t bits;
        std::vector<uint32_t> stored;
    } cases[] = {
        {"png", 8, {255, 0, 128, 255}},
        {"PNG", 16, {65535, 0, 32768, 65535}},
        {"tga", 8, {255, 0, 128, 255}},
        {"tif", 8, {255, 0, 128, 255}},
        {"tiff", 16, {65535, 0, 32768, 65535}},
        {".tiff", 32, floatBits},
        {"exr", 16, {0x3E00, 0xB266, 0x3800, 0x3C00}},
        {"exr", 32, floatBits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format << " " << c.bits);
        const std::string path = file("map");
        writeImageFile(path, c.format, c.bits, 2, 2, 1, samples);
        const std::string format = normalizeImageFormat(c.format);
        EXPECT_EQ(storedSamples(path, format, c.bits), c.stored);
        if (format == "png")
            testkit::expectCheckerAccepts("pngcheck", "-q " + path, folder);
        else if (format == "tiff")
            testkit::expectCheckerAccepts("tiffinfo", path, folder);
        else if (format == "exr")
            testkit::expectCheckerAccepts("exrheader", path, folder);
    }
}

TEST(ImageFormats, NormalisesNamesAndListsDepths) {
    const struct {
        const char* text;
        const char* format;
        std::vector<int> depths;
    } cases[] = {
        {"tga", "tga", {8}},
        {" PNG\r\n", "png", {8, 16}},
        {".TIF", "tiff", {8, 16, 32}},
        {"\ttiff ", "tiff", {8, 16, 32}},
        {"Exr", "exr", {16, 32}},
        {"jpg", "", {}},
        {"..png", "", {}},
        {"", "", {}},
        {"p ng", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normalizeImageFormat(c.text), c.format);
        EXPECT_EQ(imageFormatBitDepths(normalizeImageFormat(c.text)), c.depths);
    }
}

} // namespace
} // namespace velloran
