/*
 * Exercises the photo loader through small PNG files written to the temporary directory. The error
 * tests pin which exception type and message come out, and the last test loads one RGBA file with
 * each accepted channel count and compares the floats. Files are removed at the end of the test
 * that wrote them.
 */
#include "reference/loadRefImage.h"

#include "images/TextureError.h"
#include "images/writePng.h"
#include "reference/grayImage.h"
#include "thrownMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace velloran {
namespace {

using testkit::thrownMessage;

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

TEST(LoadRefImage, RejectsAChannelCountBeforeOpeningTheFile) {
    // The path does not exist, so getting the channel message instead of a file error shows that
    // the count is checked first. The values lie below, between and above the accepted counts.
    for (int channels : {0, 2, 5})
        EXPECT_EQ(thrownMessage<std::invalid_argument>(
                      [&] { loadRefImage("/no/such/photo.png", channels); }),
                  "loadRefImage: channels is 1, 3 or 4");
}

TEST(LoadRefImage, PassesTheTextureErrorsThrough) {
    const std::string missing = tempPath("velloran-missing-photo.png");
    const std::string message = thrownMessage<TextureError>([&] { loadRefImage(missing, 3); });
    // rfind with position 0 is a prefix test. Prefix and ending are checked separately, which
    // leaves the spelling of the path in between open.
    EXPECT_EQ(message.rfind("cannot read '", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with("': file not found")) << message;

    // A UDIM set with one tile decodes to no single image.
    writePngFile(tempPath("velloran-photo.1001.png"), 1, 1, 1, {128});
    // The tile 1001 written above matches this pattern, so the failure is not the "file not found"
    // one.
    const std::string udim = tempPath("velloran-photo.<UDIM>.png");
    EXPECT_EQ(thrownMessage<TextureError>([&] { loadRefImage(udim, 3); }),
              "cannot read the image " + udim);
    std::filesystem::remove(tempPath("velloran-photo.1001.png"));
}

TEST(LoadRefImage, ConvertsRgbaToTheAskedChannels) {
    // Bytes 51, 153, 255 decode to 0.2, 0.6, 1.0 exactly enough: mean 0.6, with alpha 0.45.
    const std::string path = tempPath("velloran-ref-image-rgba.png");
    writePngFile(path, 2, 1, 4, {51, 153, 255, 0, 255, 0, 0, 255});
    const std::vector<float> rgba = {0.2f, 0.6f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};

    const RefImage one = loadRefImage(path, 1);
    ASSERT_EQ(one.pixels.size(), 2u);
    // One channel is the mean of red, green and blue: (0.2 + 0.6 + 1.0) / 3 = 0.6, although alpha
    // is 0 here.
    EXPECT_FLOAT_EQ(one.pixels[0], 0.6f);
    EXPECT_FLOAT_EQ(one.pixels[1], 1.0f / 3.0f);

    const RefImage three = loadRefImage(path, 3);
    ASSERT_EQ(three.pixels.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(three.pixels[i], rgba[i]);
    // Index 3 is the red of the second pixel, which shows that alpha is dropped and not left as a
    // gap.
    EXPECT_FLOAT_EQ(three.pixels[3], 1.0f);

    const RefImage four = loadRefImage(path, 4);
    EXPECT_EQ(four.width, 2);
    EXPECT_EQ(four.height, 1);
    ASSERT_EQ(four.pixels.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(four.pixels[i], rgba[i]) << i;
    // With four channels, grayImage counts alpha in the mean: (0.2 + 0.6 + 1.0 + 0.0) / 4 = 0.45,
    // not the 0.6 of the one-channel load.
    EXPECT_FLOAT_EQ(grayImage(four).pixels[0], 0.45f);
    std::filesystem::remove(path);
}

} // namespace
} // namespace velloran
