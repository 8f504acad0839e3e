/*
 * Checks the two steps that turn a photo into a matte: backdropColor takes a per-channel median
 * over a band along the border, and backdropMatte marks the pixels far enough from that color as
 * hair.
 */
#include "reference/backdropMatte.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(BackdropMatte, SmallImageIsAllBorderBand) {
    RefImage image = zeroImage(3, 3, 3);
    for (std::size_t p = 0; p < 9; ++p)
        for (std::size_t c = 0; c < 3; ++c)
            image.pixels[3 * p + c] = static_cast<float>(p) + 10.0f * static_cast<float>(c);
    // Channel c holds 0 to 8 plus 10c, so its median is 4 + 10c, provided all nine pixels are in
    // the band.
    EXPECT_EQ(backdropColor(image), (std::array<float, 3>{4.0f, 14.0f, 24.0f}));
}

TEST(BackdropMatte, BandMedianAndDistanceThreshold) {
    // A 100 x 100 photo: backdrop 0.2 gray on the 2-pixel band, hair 0.8 inside.
    RefImage image = zeroImage(100, 100, 3);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // The interior holds 9216 of the 10000 pixels, so a median over the whole image would
            // give 0.8 instead of 0.2.
            const bool band = x < 2 || x >= 98 || y < 2 || y >= 98;
            for (int c = 0; c < 3; ++c)
                image.pixels[static_cast<std::size_t>((y * 100 + x) * 3 + c)] = band ? 0.2f : 0.8f;
        }
    const std::array<float, 3> backdrop = backdropColor(image);
    EXPECT_EQ(backdrop, (std::array<float, 3>{0.2f, 0.2f, 0.2f}));
    image.pixels[(50 * 100 + 50) * 3] = 0.25f; // near the backdrop in one channel...
    image.pixels[(50 * 100 + 50) * 3 + 1] = 0.2f;
    image.pixels[(50 * 100 + 50) * 3 + 2] = 0.2f;
    image.pixels[(50 * 100 + 51) * 3] = 0.33f; // ...and just past 0.12 away
    image.pixels[(50 * 100 + 51) * 3 + 1] = 0.2f;
    image.pixels[(50 * 100 + 51) * 3 + 2] = 0.2f;
    // The first pixel is 0.05 from the backdrop and becomes 0, the second is 0.13 away and becomes
    // 1.
    const RefImage matte = backdropMatte(image, backdrop);
    EXPECT_EQ(matte.channels, 1);
    EXPECT_EQ(matte.at(0, 0), 0.0f);
    EXPECT_EQ(matte.at(10, 10), 1.0f);
    EXPECT_EQ(matte.at(50, 50), 0.0f);
    EXPECT_EQ(matte.at(51, 50), 1.0f);
}

TEST(BackdropMatte, OneChannelImageUsesOneChannel) {
    RefImage gray = zeroImage(10, 10, 1);
    gray.pixels[55] = 0.5f;
    EXPECT_EQ(backdropColor(gray), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    // The 9.0 entries must be ignored for a one-channel image; if they counted, pixel 54 would be
    // far from the backdrop too.
    const RefImage matte = backdropMatte(gray, {0.0f, 9.0f, 9.0f});
    EXPECT_EQ(matte.pixels[55], 1.0f);
    EXPECT_EQ(matte.pixels[54], 0.0f);
    EXPECT_EQ(backdropColor(RefImage{}), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

} // namespace
} // namespace velloran
