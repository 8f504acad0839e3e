#include "images/writeTga.h"
#include "imageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace velloran {
namespace {

class WriteTga : public testing::ImageFolderTest {};

TEST_F(WriteTga, GoldenFiles) {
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
        const std::vector<uint8_t> written = testing::readBytes(path);
        if (!c.file.empty()) {
            EXPECT_EQ(written, c.file);
        } else {
            ASSERT_EQ(written.size(), 18u + c.pixels.size());
            EXPECT_EQ(written[12], 0xFF);
            EXPECT_EQ(written[13], 0xFF);
        }
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}

TEST_F(WriteTga, RefusesBadImagesBeforeTouchingTheFile) {
    const std::string path = file("kept.tga");
    testing::writeText(path, "previous");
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
        EXPECT_EQ(testing::readBytes(path),
                  (std::vector<uint8_t>{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}));
    }
}

} // namespace
} // namespace velloran
