#include "images/writeExr.h"
#include "imageTestSupport.h"
#include "images/sampleEncodings.h"

#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>

namespace velloran {
namespace {

using testkit::readLittleEndian;

class WriteExr : public testkit::ImageFolderTest {};

TEST_F(WriteExr, OneFloatPixelLayout) {
    const std::string path = file("one.exr");
    writeExr(path, 32, 1, 1, 1, std::vector<float>{0.25f});
    const std::vector<uint8_t> bytes = testkit::readBytes(path);
    ASSERT_EQ(bytes.size(), 297u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0x76, 0x2F, 0x31, 0x01, 0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bytes[276], 0) << "the header's closing NUL";
    EXPECT_EQ(readLittleEndian(bytes, 277, 8), 285u);
    // y 0, size 4, the raw float: its zlib stream is longer than 4 bytes.
    std::vector<uint8_t> block = {0, 0, 0, 0, 4, 0, 0, 0};
    const uint32_t bits = std::bit_cast<uint32_t>(0.25f);
    for (int k = 0; k < 4; ++k)
        block.push_back(static_cast<uint8_t>(bits >> (8 * k)));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 285, bytes.end()), block);
}

// Undoes the ZIP preparation of a block: the predictor, then the even/odd split.
std::vector<uint8_t> unpredict(std::vector<uint8_t> bytes) {
    for (std::size_t i = 1; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(bytes[i - 1] + bytes[i] - 128);
    std::vector<uint8_t> raw(bytes.size());
    const std::size_t half = (bytes.size() + 1) / 2;
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = (i % 2 == 0) ? bytes[i / 2] : bytes[half + i / 2];
    return raw;
}

std::vector<float> rgbaRamp(int32_t width, int32_t height) {
    std::vector<float> samples;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                samples.push_back(static_cast<float>(c) + 0.001f * static_cast<float>(x + 7 * y));
    return samples;
}

TEST_F(WriteExr, BlocksHoldScanlinesOfChannelsInNameOrder) {
    const int32_t width = 5;
    const int32_t height = 17; // two blocks: 16 scanlines and 1
    const std::vector<float> samples = rgbaRamp(width, height);
    const std::string path = file("blocks.exr");
    writeExr(path, 32, width, height, 4, samples);
    const std::vector<uint8_t> bytes = testkit::readBytes(path);
    const std::size_t headerEnd = 331; // 277 + 3 further 18-byte channel entries
    ASSERT_EQ(bytes[headerEnd - 1], 0);
    const uint64_t offsets[2] = {readLittleEndian(bytes, headerEnd, 8),
                                 readLittleEndian(bytes, headerEnd + 8, 8)};
    EXPECT_EQ(offsets[0], headerEnd + 16);
    std::size_t at = offsets[0];
    for (int block = 0; block < 2; ++block) {
        SCOPED_TRACE(block);
        ASSERT_EQ(at, offsets[block]);
        const int32_t y0 = static_cast<int32_t>(readLittleEndian(bytes, at, 4));
        const auto size = static_cast<std::size_t>(readLittleEndian(bytes, at + 4, 4));
        EXPECT_EQ(y0, 16 * block);
        const int32_t lines = block == 0 ? 16 : 1;
        const std::size_t rawSize = std::size_t(lines) * width * 4 * 4;
        const std::vector<uint8_t> data(bytes.begin() + at + 8, bytes.begin() + at + 8 + size);
        std::vector<uint8_t> raw = data;
        if (size < rawSize) {
            const std::optional<std::vector<uint8_t>> inflated = testkit::inflateWithZlib(data);
            ASSERT_TRUE(inflated.has_value());
            raw = unpredict(*inflated);
        }
        ASSERT_EQ(raw.size(), rawSize);
        std::size_t r = 0;
        for (int32_t y = y0; y < y0 + lines; ++y)
            for (const int source : {3, 2, 1, 0}) // A, B, G, R
                for (int32_t x = 0; x < width; ++x, r += 4)
                    EXPECT_EQ(
                        std::bit_cast<float>(static_cast<uint32_t>(readLittleEndian(raw, r, 4))),
                        samples[(std::size_t(y) * width + x) * 4 + source]);
        at += 8 + size;
    }
    EXPECT_EQ(at, bytes.size());
}

TEST_F(WriteExr, OpenExrReadsBackHalvesAndFloats) {
    const char* const names[] = {"", "Y", "", "BGR", "ABGR"};
    for (const int32_t bits : {16, 32})
        for (const int32_t channels : {1, 3, 4})
            for (const int32_t height : {1, 16, 17}) {
                SCOPED_TRACE(::testing::Message() << bits << " bits, " << channels << " channels, "
                                                  << height << " rows");
                const int32_t width = 19;
                std::vector<float> samples;
                const std::vector<uint8_t> noise =
                    testkit::randomBytes(std::size_t(width) * height * channels, 11);
                for (std::size_t i = 0; i < noise.size(); ++i)
                    samples.push_back(i % 3 == 0 ? static_cast<float>(noise[i]) / 97.0f - 0.5f
                                                 : static_cast<float>(i % 40) * 0.125f);
                samples[0] = 1.5f;
                const std::string path = file("image.exr");
                writeExr(path, bits, width, height, channels, samples);
                const testkit::ExrContents read = testkit::readExrWithOpenExr(path);
                EXPECT_EQ(read.width, width);
                EXPECT_EQ(read.height, height);
                EXPECT_EQ(read.compression, 3); // ZIP
                ASSERT_EQ(read.channels.size(), std::size_t(channels));
                for (int32_t k = 0; k < channels; ++k) {
                    const testkit::ExrChannelContents& channel = read.channels[k];
                    EXPECT_EQ(channel.name, std::string(1, names[channels][k]));
                    EXPECT_EQ(channel.pixelType, bits == 16 ? 1 : 2);
                    const int32_t source = channels == 1 ? 0 : channels - 1 - k;
                    for (std::size_t t = 0; t < std::size_t(width) * height; ++t) {
                        const float value = samples[t * channels + source];
                        if (bits == 16)
                            ASSERT_EQ(channel.halves[t], toHalf(value)) << t;
                        else
                            ASSERT_EQ(channel.floats[t], value) << t;
                    }
                }
                testkit::expectCheckerAccepts("exrheader", path, folder);
            }
}

TEST_F(WriteExr, RefusesImagesItCannotRead) {
    const struct {
        int32_t width, height, channels;
        std::size_t samples;
    } cases[] = {{2, 2, 2, 8}, {2, 2, 1, 3}, {0, 1, 1, 0}, {1, -1, 1, 1}, {2, 1, 5, 10}};
    for (const auto& c : cases) {
        try {
            writeExr(file("bad.exr"), 32, c.width, c.height, c.channels,
                     std::vector<float>(c.samples));
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "writeExr: pixel count does not match the size");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file("bad.exr")));
}

} // namespace
} // namespace velloran
