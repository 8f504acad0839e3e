#include "images/writePng.h"
#include "imageTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

using testkit::pngChunks;

const std::vector<uint8_t> iend = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
                                   0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

constexpr int colourTypes[] = {0, 4, 2, 6};

std::vector<uint8_t> pattern(std::size_t count) {
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 13);
    return bytes;
}

TEST(WritePng, OnePixelGolden) {
    const std::vector<uint8_t> png = writePng(1, 1, 1, {0x80});
    const std::vector<testkit::PngChunk> chunks = pngChunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[1].data, (std::vector<uint8_t>{0x78, 0x01, 0x01, 0x02, 0x00, 0xFD, 0xFF, 0x00,
                                                    0x80, 0x00, 0x82, 0x00, 0x81}));
    for (const testkit::PngChunk& chunk : chunks)
        EXPECT_TRUE(chunk.crcMatches) << chunk.type;
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(std::vector<uint8_t>(png.end() - 12, png.end()), iend);
}

// The stored blocks of a zlib stream: each block's length, and whether only the last is final.
struct StoredBlocks {
    std::vector<std::size_t> lengths;
    bool onlyLastFinal = true;
    bool lengthsChecked = true;
};

StoredBlocks storedBlocks(const std::vector<uint8_t>& stream) {
    StoredBlocks blocks;
    std::size_t at = 2;
    while (at + 5 <= stream.size() - 4) {
        const uint8_t header = stream[at];
        const std::size_t len = stream[at + 1] | (stream[at + 2] << 8);
        const std::size_t nlen = stream[at + 3] | (stream[at + 4] << 8);
        blocks.lengthsChecked = blocks.lengthsChecked && (len ^ 0xFFFF) == nlen;
        blocks.lengths.push_back(len);
        at += 5 + len;
        const bool last = at + 4 == stream.size();
        blocks.onlyLastFinal = blocks.onlyLastFinal && header == (last ? 1 : 0);
    }
    return blocks;
}

TEST(WritePng, CutsTheFilteredStreamIntoStoredBlocks) {
    const struct {
        int32_t width, height, channels;
    } cases[] = {
        {1, 1, 1},     {17, 3, 4}, {300, 200, 3}, // 180,200 bytes: 3 blocks
        {65534, 2, 1},                            // exactly 2 x 65,535 bytes
        {65535, 1, 1},                            // 65,536: a 1-byte last block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " x " << c.channels);
        const std::size_t rowBytes = std::size_t(c.width) * c.channels;
        const std::vector<uint8_t> pixels = pattern(rowBytes * c.height);
        const std::vector<uint8_t> png = writePng(c.width, c.height, c.channels, pixels);
        const std::vector<testkit::PngChunk> chunks = pngChunks(png);
        ASSERT_EQ(chunks.size(), 3u);
        const StoredBlocks blocks = storedBlocks(chunks[1].data);
        const std::size_t streamSize = (rowBytes + 1) * c.height;
        ASSERT_EQ(blocks.lengths.size(), (streamSize + 65534) / 65535);
        for (std::size_t i = 0; i + 1 < blocks.lengths.size(); ++i)
            EXPECT_EQ(blocks.lengths[i], 65535u);
        EXPECT_EQ(blocks.lengths.back(), streamSize - 65535 * (blocks.lengths.size() - 1));
        EXPECT_TRUE(blocks.onlyLastFinal);
        EXPECT_TRUE(blocks.lengthsChecked);
        EXPECT_TRUE(chunks[1].crcMatches);
        EXPECT_EQ(std::vector<uint8_t>(png.end() - 12, png.end()), iend);

        const std::optional<testkit::PngContents> read = testkit::readPngWithLibpng(png);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->bitDepth, 8);
        EXPECT_EQ(read->colourType, colourTypes[c.channels - 1]);
        EXPECT_EQ(read->bytes, pixels);
    }
}

class WritePngFile : public testkit::ImageFolderTest {};

TEST_F(WritePngFile, WritesAFilePngcheckAccepts) {
    for (int channels = 1; channels <= 4; ++channels) {
        SCOPED_TRACE(channels);
        const std::string path = file("stored" + std::to_string(channels) + ".png");
        const std::vector<uint8_t> pixels = pattern(std::size_t(300) * 200 * channels);
        writePngFile(path, 300, 200, channels, pixels);
        EXPECT_EQ(testkit::readBytes(path), writePng(300, 200, channels, pixels));
        testkit::expectCheckerAccepts("pngcheck", "-q " + path, folder);
    }
}

TEST(WritePng, RefusesBadArguments) {
    const struct {
        int32_t width, height, channels;
        std::size_t bytes;
        const char* message;
    } cases[] = {
        {0, 1, 1, 0, "writePng: bad size or channels"},
        {1, -1, 1, 1, "writePng: bad size or channels"},
        {1, 1, 0, 1, "writePng: bad size or channels"},
        {1, 1, 5, 5, "writePng: bad size or channels"},
        {2, 2, 3, 11, "writePng: pixel count does not match the size"},
        {2, 2, 3, 13, "writePng: pixel count does not match the size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            writePng(c.width, c.height, c.channels, std::vector<uint8_t>(c.bytes));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace
} // namespace velloran
