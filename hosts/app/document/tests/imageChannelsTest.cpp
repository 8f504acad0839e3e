/*
 * Checks that imageChannels reports one channel for an opaque grey image and four as soon as a
 * single component of one texel breaks that.
 */
#include "app/document/imageChannels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::app {
namespace {

Texture::Image greyImage() {
    Texture::Image image;
    image.width = 2;
    image.height = 1;
    image.pixels = {0.5f, 0.5f, 0.5f, 1.0f, 0.2f, 0.2f, 0.2f, 1.0f};
    return image;
}

TEST(imageChannels, GreyOpaqueImagesHaveOneChannelAndAnyOtherTexelMakesFour) {
    EXPECT_EQ(imageChannels(greyImage()), 1);
    struct Case {
        std::size_t index;
        float value;
    };
    // Indexes 4 to 7 are the second texel's red, green, blue and alpha, so a scan that stops after
    // the first texel fails here. NaN in a colour or in alpha must count as a difference too.
    const Case cases[] = {{7, 0.5f}, {4, 0.3f}, {6, 0.1f}, {5, std::nanf("")}, {7, std::nanf("")}};
    for (const Case& c : cases) {
        Texture::Image image = greyImage();
        image.pixels[c.index] = c.value;
        EXPECT_EQ(imageChannels(image), 4) << c.index << " " << c.value;
    }
    EXPECT_EQ(imageChannels(Texture::Image{}), 1);
}

} // namespace
} // namespace velloran::app
