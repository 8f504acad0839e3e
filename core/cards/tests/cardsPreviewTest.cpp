/*
 * Checks how baked card maps become an RGBA preview and how such maps are read back from TGA
 * files. The first test composes two pixels with an open, an absent and a closed occlusion map and
 * compares each byte. The second writes small files into the fixture's folder and reads them
 * through one shared width and height, which ties the maps of a prefix to one size.
 */
#include "cards/cardsPreview.h"

#include "cardBakeFixtures.h"
#include "images/sampleEncodings.h"
#include "images/writeTga.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace velloran {
namespace {

std::vector<uint8_t> rgba(std::initializer_list<uint8_t> values) { return values; }

TEST(ComposeCardsPreview, DarkensTheColourByTheAoAndTakesCoverageAsAlpha) {
    const std::vector<uint8_t> color = rgba({200, 100, 0, 255, 10, 128, 255, 255});
    const std::vector<uint8_t> coverage = rgba({77, 0, 0, 0, 250, 1, 2, 3});
    // The 9s are filler in the channels that must not count: only the first byte of each occlusion
    // pixel may affect the result.
    const std::vector<uint8_t> open = rgba({255, 9, 9, 9, 255, 9, 9, 9});
    const std::vector<uint8_t> closed = rgba({0, 9, 9, 9, 0, 9, 9, 9});

    const std::vector<uint8_t> withOpen = composeCardsPreview(color, coverage, &open, 2, 1);
    const std::vector<uint8_t> plain = composeCardsPreview(color, coverage, nullptr, 2, 1);
    const std::vector<uint8_t> withClosed = composeCardsPreview(color, coverage, &closed, 2, 1);
    for (std::size_t p = 0; p < 2; ++p) {
        for (std::size_t j = 0; j < 3; ++j) {
            const uint8_t c = color[4 * p + j];
            // An open occlusion map may shift a byte by one step; a null map must leave the colour
            // exact.
            EXPECT_NEAR(withOpen[4 * p + j], c, 1) << p << ", " << j;
            EXPECT_EQ(plain[4 * p + j], c);
            const float x = static_cast<float>(c) / 255.0f;
            const float linear = x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
            // Full occlusion halves the light in linear space instead of going black, so the byte
            // 200 becomes about 146, not 100.
            EXPECT_EQ(withClosed[4 * p + j], toUnorm8(linearToSrgb(0.5f * linear)));
        }
        for (const std::vector<uint8_t>* preview : {&withOpen, &plain, &withClosed})
            EXPECT_EQ((*preview)[4 * p + 3], coverage[4 * p]);
    }
    EXPECT_LT(withClosed[0], 200);
}

class ReadCardMapBack : public fixtures::BakeFolderTest {};

TEST_F(ReadCardMapBack, ReadsRgbaBytesAndRefusesMapsOfAnotherSize) {
    const std::string prefix = path("fox_");
    writeTga(prefix + "Color.tga", 2, 1, 3, {1, 2, 3, 250, 251, 252});
    writeTga(prefix + "AO.tga", 1, 1, 1, {9});
    // The first read replaces these zeros with 2 and 1, and the AO map of 1 by 1 is then refused
    // against them.
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(readCardMapBack(prefix, "Color", width, height),
              (std::vector<uint8_t>{1, 2, 3, 255, 250, 251, 252, 255}));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    try {
        readCardMapBack(prefix, "AO", width, height);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "the card maps of " + prefix + " differ in size");
    }
    EXPECT_THROW(readCardMapBack(prefix, "Depth", width, height), std::runtime_error);
}

} // namespace
} // namespace velloran
