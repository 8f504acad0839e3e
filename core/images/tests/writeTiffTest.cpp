/*
 * Checks the TIFF writer in two ways: by reading directory entries straight from the bytes of a
 * one-pixel file, and by letting libtiff decode larger images at each depth and channel count. The
 * first pins the exact offsets, the second shows that an independent reader gets the same samples
 * back. Expected integer samples come from the same conversion helpers declared in
 * sampleEncodings.h, so these tests cover the storing of samples, not the rounding itself. A last
 * test covers refusals, which must leave no file behind.
 */
#include "images/writeTiff.h"
#include "imageTestSupport.h"
#include "images/sampleEncodings.h"

#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>

namespace velloran {
namespace {

using testkit::readLittleEndian;

// The value field of a directory entry found by tag; 0 when absent.
uint32_t entryValue(const std::vector<uint8_t>& bytes, uint16_t tag) {
    // The directory starts at byte 8 with a 2-byte entry count, so entry i lies at 10 + 12 * i.
    // Its tag is the first 2 bytes and its value field the last 4. A stored 0 and an absent tag
    // look the same to the caller.
    const uint64_t count = readLittleEndian(bytes, 8, 2);
    for (uint64_t i = 0; i < count; ++i) {
        const std::size_t at = 10 + 12 * i;
        if (readLittleEndian(bytes, at, 2) == tag)
            return static_cast<uint32_t>(readLittleEndian(bytes, at + 8, 4));
    }
    return 0;
}

class WriteTiff : public testkit::ImageFolderTest {};

TEST_F(WriteTiff, LayoutOfOnePixel) {
    // The offsets follow from the layout: 8 header bytes, 2 for the count, 12 per entry and 4 for
    // the next-directory offset. With 11 entries that ends at 146. Three channels then need two
    // arrays of 6 bytes, at 146 and 152, which puts the data at 158.
    const struct {
        int32_t channels;
        std::size_t bitsArray, formatsArray, data, entries;
    } cases[] = {{1, 0, 0, 146, 11}, {3, 146, 152, 158, 11}, {4, 158, 166, 174, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        const std::string path = file("one.tif");
        writeTiff(path, 8, 1, 1, c.channels, std::vector<float>(c.channels, 0.5f));
        const std::vector<uint8_t> bytes = testkit::readBytes(path);
        ASSERT_EQ(bytes.size(), c.data + c.channels);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
                  (std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}));
        EXPECT_EQ(readLittleEndian(bytes, 8, 2), c.entries);
        EXPECT_EQ(entryValue(bytes, 273), c.data);
        // 0.5 * 255 is 127.5, stored rounded up.
        EXPECT_EQ(bytes[c.data], 128);
        // One 16-bit value fits in the entry's 4-byte field, but three or four do not, so the
        // field then holds the offset of an array.
        if (c.channels == 1) {
            EXPECT_EQ(entryValue(bytes, 258), 8u);
            EXPECT_EQ(entryValue(bytes, 339), 1u);
        } else {
            EXPECT_EQ(entryValue(bytes, 258), c.bitsArray);
            EXPECT_EQ(entryValue(bytes, 339), c.formatsArray);
            for (int32_t k = 0; k < c.channels; ++k) {
                EXPECT_EQ(readLittleEndian(bytes, c.bitsArray + 2 * k, 2), 8u);
                EXPECT_EQ(readLittleEndian(bytes, c.formatsArray + 2 * k, 2), 1u);
            }
        }
        // Only four channels carry the extra-samples tag, and 2 marks alpha that is not
        // premultiplied. For the others the 0 means the tag is absent.
        EXPECT_EQ(entryValue(bytes, 338), c.channels == 4 ? 2u : 0u);
    }
}

TEST_F(WriteTiff, LibtiffReadsBackEveryDepthAndChannelCount) {
    for (const int32_t bits : {8, 16, 32})
        for (const int32_t channels : {1, 3, 4}) {
            SCOPED_TRACE(::testing::Message() << bits << " bits, " << channels << " channels");
            const int32_t width = 37;
            const int32_t height = 21; // more than one group of 16 rows
            std::vector<float> samples;
            // The ramp runs from -0.05 to about 1.06, so values outside 0 to 1 are covered too. At
            // 32 bits they must come back unclamped, bit for bit.
            for (int32_t i = 0; i < width * height * channels; ++i)
                samples.push_back(static_cast<float>(i % 101) / 90.0f - 0.05f);
            const std::string path = file("image.tif");
            writeTiff(path, bits, width, height, channels, samples);
            const std::optional<testkit::TiffContents> read = testkit::readTiffWithLibtiff(path);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->width, uint32_t(width));
            EXPECT_EQ(read->height, uint32_t(height));
            EXPECT_EQ(read->samplesPerPixel, channels);
            EXPECT_EQ(read->bitsPerSample, bits);
            // Sample format 3 is IEEE float and 1 unsigned integer. Photometric 1 is grey with
            // black at zero, 2 is RGB.
            EXPECT_EQ(read->sampleFormat, bits == 32 ? 3 : 1);
            EXPECT_EQ(read->photometric, channels == 1 ? 1 : 2);
            ASSERT_EQ(read->bytes.size(), samples.size() * bits / 8);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const auto stored =
                    static_cast<uint32_t>(readLittleEndian(read->bytes, i * bits / 8, bits / 8));
                if (bits == 8)
                    ASSERT_EQ(stored, toUnorm8(samples[i])) << i;
                else if (bits == 16)
                    ASSERT_EQ(stored, toUnorm16(samples[i])) << i;
                else
                    ASSERT_EQ(std::bit_cast<float>(stored), samples[i]) << i;
            }
            testkit::expectCheckerAccepts("tiffinfo", path, folder);
        }
}

TEST_F(WriteTiff, RefusesImagesItCannotWrite) {
    // The first case has the right count, 2 x 2 x 2 = 8, and is refused for its two channels under
    // the same message. The third shows that a zero side is refused even though 0 samples match
    // it.
    const struct {
        int32_t bits, width, height, channels;
        std::size_t samples;
        const char* message;
    } cases[] = {
        {8, 2, 2, 2, 8, "writeTiff: pixel count does not match the size"},
        {8, 2, 2, 1, 5, "writeTiff: pixel count does not match the size"},
        {8, 0, 2, 1, 0, "writeTiff: pixel count does not match the size"},
        {12, 1, 1, 1, 1, "writeTiff: 8, 16 or 32 bits"},
        {64, 1, 1, 1, 1, "writeTiff: 8, 16 or 32 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            writeTiff(file("bad.tif"), c.bits, c.width, c.height, c.channels,
                      std::vector<float>(c.samples));
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file("bad.tif")));
}

} // namespace
} // namespace velloran
