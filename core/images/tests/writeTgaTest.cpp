/*
 * Checks the TGA writers through the raw bytes they leave on disk, with no TGA reader in between.
 * Small images are compared with golden files, bad arguments with their exact messages, and the
 * writer that takes colour and alpha apart with the one that takes them interleaved. The tests
 * work in the fixture's folder and also look for temporary files left beside the result. Offsets
 * count on an 18-byte header followed directly by the pixels.
 */
#include "images/writeTga.h"
#include "imageTestSupport.h"
#include "strands/replaceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace velloran {
namespace {

class WriteTga : public testkit::ImageFolderTest {};

TEST_F(WriteTga, GoldenFiles) {
    // In the golden bytes the width sits at offset 12 and the height at 14, low byte first. Colour
    // is stored blue first, so the RGBA pixel 1, 2, 3, 4 becomes 3, 2, 1, 4, while grey bytes keep
    // their order.
    const struct {
        const char* name;
        int32_t width, height, channels;
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> file;
    } cases[] = {
        {"rgba 2 x 1", 2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
                                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
                                                           0x01, 0x00, 0x20, 0x28, 0x03, 0x02, 0x01,
                                                           0x04, 0x07, 0x06, 0x05, 0x08}},
        {"grey 3 x 1", 3, 1, 1, {9, 8, 7}, {0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
                                            0x01, 0x00, 0x08, 0x20, 0x09, 0x08, 0x07}},
        {"rgb 1 x 2", 1, 2, 3, {1, 2, 3, 4, 5, 6}, {0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                    0x01, 0x00, 0x02, 0x00, 0x18, 0x20,
                                                    0x03, 0x02, 0x01, 0x06, 0x05, 0x04}},
        {"empty",
         0,
         0,
         3,
         {},
         {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x18, 0x20}},
        {"widest", 65535, 1, 1, std::vector<uint8_t>(65535, 1), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("map.tga");
        writeTga(path, c.width, c.height, c.channels, c.pixels);
        const std::vector<uint8_t> written = testkit::readBytes(path);
        // An empty expected file marks the case too long to spell out. Its length and its two
        // width bytes are compared instead: 65535 is FF FF.
        if (!c.file.empty()) {
            EXPECT_EQ(written, c.file);
        } else {
            ASSERT_EQ(written.size(), 18u + c.pixels.size());
            EXPECT_EQ(written[12], 0xFF);
            EXPECT_EQ(written[13], 0xFF);
        }
        EXPECT_TRUE(temporarySiblings(path).empty());
    }
}

TEST_F(WriteTga, RefusesBadImagesBeforeTouchingTheFile) {
    const std::string path = file("kept.tga");
    testkit::writeText(path, "previous");
    // The product of the sides is not enough to judge a size: -2 x -3 x 1 gives 6, which equals
    // the byte count, so each side's sign has to be tested. 65536 is one more than a 16-bit field
    // holds.
    const struct {
        int32_t width, height, channels;
        std::size_t bytes;
        const char* message;
    } cases[] = {
        {1, 1, 2, 2, "writeTga: 1, 3 or 4 channels"},
        {1, 1, 5, 5, "writeTga: 1, 3 or 4 channels"},
        {65536, 1, 1, 65536, "writeTga: width and height must be 0 to 65535"},
        {1, -1, 1, 0, "writeTga: width and height must be 0 to 65535"},
        {-2, -3, 1, 6, "writeTga: width and height must be 0 to 65535"},
        {2, 2, 3, 11, "writeTga: pixel count does not match the size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            writeTga(path, c.width, c.height, c.channels, std::vector<uint8_t>(c.bytes));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // Read again after each case, so a writer that truncated the file before checking would
        // fail at the first refusal.
        EXPECT_EQ(testkit::readBytes(path),
                  (std::vector<uint8_t>{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}));
    }
}

TEST_F(WriteTga, ColourWithAlphaIsTheInterleavedImageOverSeveralBlocks) {
    // 1200 x 1000 pixels span two blocks of rows.
    const int32_t width = 1200;
    const int32_t height = 1000;
    const std::size_t n = static_cast<std::size_t>(width) * height;
    std::vector<uint8_t> rgb(3 * n);
    std::vector<uint8_t> alpha(n);
    std::vector<uint8_t> rgba(4 * n);
    // Colour repeats every 251 pixels and alpha every 239, and the step of 31 sets the channels
    // apart (0, 31, 62 at pixel 0), so a misplaced row or swapped channels change the bytes.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < 3; ++j)
            rgb[3 * i + j] = rgba[4 * i + j] = static_cast<uint8_t>((i * 7 + j * 31) % 251);
        alpha[i] = rgba[4 * i + 3] = static_cast<uint8_t>(i % 239);
    }
    const std::string joined = file("joined.tga");
    const std::string split = file("split.tga");
    writeTga(joined, width, height, 4, rgba);
    writeTgaWithAlpha(split, width, height, rgb, alpha);
    const std::vector<uint8_t> bytes = testkit::readBytes(split);
    ASSERT_EQ(bytes.size(), 18 + 4 * n);
    EXPECT_EQ(bytes, testkit::readBytes(joined));
    // Tied to the source arrays, these two checks catch a mistake both writers share: the last
    // pixel starts with blue, its third RGB byte, and ends with alpha.
    EXPECT_EQ(bytes[18 + 4 * (n - 1)], rgb[3 * (n - 1) + 2]);
    EXPECT_EQ(bytes[18 + 4 * (n - 1) + 3], alpha[n - 1]);
    EXPECT_TRUE(temporarySiblings(split).empty());

    // One alpha byte too few must be refused.
    EXPECT_THROW(writeTgaWithAlpha(split, width, height, rgb, std::vector<uint8_t>(n - 1)),
                 std::runtime_error);
}

} // namespace
} // namespace velloran
