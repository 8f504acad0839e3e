/*
 * Checks the PNG encoder from three sides: exact filtered rows for tiny images, a round trip
 * through libpng, and pngcheck run on written files. compressedPng takes 8-bit samples and
 * encodePng16 takes 16-bit ones, and 8-bit files on disk are compared with the bytes compressedPng
 * returns. mixedImage supplies the larger pictures, while expectInvalidArgument pins the exact
 * message for refused arguments.
 */
#include "images/compressedPng.h"
#include "imageTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

using testkit::inflateWithZlib;
using testkit::pngChunks;

// Indexed by channels - 1, as PNG numbers them: 0 grey, 4 grey with alpha, 2 RGB, 6 RGBA.
constexpr int colourTypes[] = {0, 4, 2, 6};

// The filtered rows inside a PNG's single IDAT chunk.
std::vector<uint8_t> filteredRows(const std::vector<uint8_t>& png) {
    const std::vector<testkit::PngChunk> chunks = pngChunks(png);
    // A PNG of another shape gives an empty vector, so the comparison in the caller fails instead
    // of chunks[1] being read out of range.
    if (chunks.size() != 3 || chunks[1].type != "IDAT")
        return {};
    return inflateWithZlib(chunks[1].data).value_or(std::vector<uint8_t>{});
}

// A row's score is the sum of its filtered bytes, and the lowest wins. The top row of tens scores
// 30 with None and 10 with Sub (10, 0, 0); the second scores 10 with Sub and 0 with Up. Each
// expected row starts with its filter's number.
TEST(CompressedPng, FilterChoiceGoldens) {
    // Sub on the top row (ties with Paeth, the lower type wins), Up below (ties with Paeth).
    EXPECT_EQ(filteredRows(compressedPng(3, 2, 1, std::vector<uint8_t>(6, 10))),
              (std::vector<uint8_t>{0x01, 0x0A, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
    // All five filters score 70 for one 16-bit sample: None.
    const std::vector<uint8_t> png16 = encodePng16(1, 1, 1, {0x1234});
    // 0x12 + 0x34 = 18 + 52 = 70; a lone sample has no left or upper neighbour, so every filter
    // leaves it unchanged.
    EXPECT_EQ(filteredRows(png16), (std::vector<uint8_t>{0x00, 0x12, 0x34}));
    const std::vector<testkit::PngChunk> chunks = pngChunks(png16);
    ASSERT_EQ(chunks.size(), 3u);
    // Width 1, height 1, depth 16, colour type 0, then the compression, filter and interlace
    // methods, all 0.
    EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 16, 0, 0, 0, 0}));
    EXPECT_EQ(chunks[2].type, "IEND");
    for (const testkit::PngChunk& chunk : chunks)
        EXPECT_TRUE(chunk.crcMatches) << chunk.type;
}

// Smooth gradients with noise and flat patches, so that every filter wins somewhere.
std::vector<uint8_t> mixedImage(int32_t width, int32_t height, int32_t channels) {
    const std::vector<uint8_t> noise =
        testkit::randomBytes(std::size_t(width) * height * channels, 9);
    std::vector<uint8_t> bytes(noise.size());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c) {
                const std::size_t i = (std::size_t(y) * width + x) * channels + c;
                // Tiles of 37 x 23 pixels cycle through gradient, noise and flat. Images of 1 x 1
                // and 17 x 3 fit in the first tile, so of the sizes used here only 300 x 200 mixes
                // all three.
                const int region = (x / 37 + y / 23) % 3;
                bytes[i] = region == 0   ? static_cast<uint8_t>(x * 3 + y * 2 + c * 40)
                           : region == 1 ? noise[i]
                                         : static_cast<uint8_t>(200 - c);
            }
    return bytes;
}

TEST(CompressedPng, LibpngReadsBackEveryChannelCountAndDepth) {
    const struct { int32_t width, height; } sizes[] = {{1, 1}, {17, 3}, {300, 200}};
    for (const auto& size : sizes)
        for (int32_t channels = 1; channels <= 4; ++channels) {
            SCOPED_TRACE(::testing::Message()
                         << size.width << " x " << size.height << " x " << channels);
            const std::vector<uint8_t> pixels = mixedImage(size.width, size.height, channels);
            const std::optional<testkit::PngContents> read8 = testkit::readPngWithLibpng(
                compressedPng(size.width, size.height, channels, pixels));
            ASSERT_TRUE(read8.has_value());
            EXPECT_EQ(read8->bitDepth, 8);
            EXPECT_EQ(read8->colourType, colourTypes[channels - 1]);
            EXPECT_EQ(read8->bytes, pixels);

            std::vector<uint16_t> samples(pixels.size());
            std::vector<uint8_t> bigEndian;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                // The pixel is repeated in both bytes, then the index is mixed into the low one so
                // that swapped bytes show: 0x12 at index 3 gives 0x1212 ^ 0x03 = 0x1211.
                samples[i] = static_cast<uint16_t>(pixels[i] * 257 ^ (i & 0xFF));
                bigEndian.push_back(static_cast<uint8_t>(samples[i] >> 8));
                bigEndian.push_back(static_cast<uint8_t>(samples[i]));
            }
            const std::optional<testkit::PngContents> read16 =
                testkit::readPngWithLibpng(encodePng16(size.width, size.height, channels, samples));
            ASSERT_TRUE(read16.has_value());
            EXPECT_EQ(read16->bitDepth, 16);
            EXPECT_EQ(read16->colourType, colourTypes[channels - 1]);
            EXPECT_EQ(read16->bytes, bigEndian);
        }
}

class CompressedPngFile : public testkit::ImageFolderTest {};

TEST_F(CompressedPngFile, FilesPassPngcheck) {
    const std::string path8 = file("compressed8.png");
    const std::string path16 = file("compressed16.png");
    const std::vector<uint8_t> pixels = mixedImage(300, 200, 4);
    writeCompressedPng(path8, 300, 200, 4, pixels);
    writePng16File(path16, 300, 200, 4, std::vector<uint16_t>(pixels.begin(), pixels.end()));
    EXPECT_EQ(testkit::readBytes(path8), compressedPng(300, 200, 4, pixels));
    for (const std::string& path : {path8, path16})
        testkit::expectCheckerAccepts("pngcheck", "-q " + path, folder);
}

TEST_F(CompressedPngFile, WritesOnePngPerPathInOrder) {
    const std::vector<uint8_t> grey(6, 50);
    const std::vector<uint8_t> colour(2 * 3 * 3, 90);
    // The images hold pointers, so grey and colour must outlive them.
    const std::vector<PngImage> images = {{3, 2, 1, &grey}, {2, 3, 3, &colour}};
    const std::vector<std::string> paths = {file("a.png"), file("b.png")};
    writeCompressedPngs(paths, images);
    EXPECT_EQ(testkit::readBytes(paths[0]), compressedPng(3, 2, 1, grey));
    EXPECT_EQ(testkit::readBytes(paths[1]), compressedPng(2, 3, 3, colour));
    EXPECT_EQ(encodePngs(images),
              (std::vector<std::vector<uint8_t>>{compressedPng(3, 2, 1, grey),
                                                 compressedPng(2, 3, 3, colour)}));
    EXPECT_TRUE(encodePngs({}).empty());
    EXPECT_THROW(writeCompressedPngs({paths[0]}, images), std::invalid_argument);
}

template <class Call>
void expectInvalidArgument(const Call& call, const char* message) {
    // Fails on a missing exception and on a different text; an exception of another type leaves
    // this function and fails the test.
    try {
        call();
        ADD_FAILURE() << "no error for " << message;
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), message);
    }
}

TEST(CompressedPng, RefusesBadArguments) {
    const std::vector<uint8_t> four(4);
    // No pixels is the right count for a width of 0, and 20 is right for 2 x 2 x 5, so it is the
    // size and channel check that has to refuse these two.
    expectInvalidArgument([&] { compressedPng(0, 1, 1, {}); }, "encodePng: bad size or channels");
    expectInvalidArgument([&] { compressedPng(2, 2, 5, std::vector<uint8_t>(20)); },
                          "encodePng: bad size or channels");
    expectInvalidArgument([&] { compressedPng(2, 2, 2, four); },
                          "encodePng: pixel count does not match the size");
    expectInvalidArgument([&] { encodePng16(1, 0, 1, {}); }, "encodePng16: bad size or channels");
    expectInvalidArgument(
        [&] {
            encodePng16(2, 1, 1, {1, 2, 3});
        },
        "encodePng16: pixel count does not match the size");
    expectInvalidArgument([&] { writeCompressedPngs({"x.png"}, {}); },
                          "writeCompressedPngs: a path per image");
    // Every image is checked before any is encoded: a null last image, a bad first one.
    expectInvalidArgument(
        [&] {
            encodePngs({{2, 2, 1, &four}, {1, 1, 1, nullptr}});
        },
        "encodePngs: an image has no pixels");
    expectInvalidArgument(
        [&] {
            // The first image holds 4 samples where 2 x 2 x 2 = 8 are due; its error is expected
            // before the null one's, so the images are checked in order.
            encodePngs({{2, 2, 2, &four}, {1, 1, 1, nullptr}});
        },
        "encodePng: pixel count does not match the size");
}

} // namespace
} // namespace velloran
