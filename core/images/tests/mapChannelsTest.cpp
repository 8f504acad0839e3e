/*
 * Checks with literal values the conversion between gray and RGBA maps, the channel letters with
 * their bit masks, and the refusal of UDIM sets.
 */
#include "images/mapChannels.h"

#include "images/Texture.h"

#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

TEST(convertMapChannels, ConvertsBetweenGrayAndColour) {
    EXPECT_EQ(convertMapChannels({0.5f, 0.25f}, 1, 4),
              (std::vector<float>{0.5f, 0.5f, 0.5f, 1, 0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(convertMapChannels({0.5f, 0.25f}, 1, 1), (std::vector<float>{0.5f, 0.25f}));
    // An alpha of 0 leaves the first gray at 1, so alpha takes no part; the second group's gray of
    // 2 is cut to 1.
    const std::vector<float> converted = convertMapChannels({1, 1, 1, 0, 2, 2, 2, 1}, 4, 1);
    ASSERT_EQ(converted.size(), 2u);
    EXPECT_NEAR(converted[0], 1.0f, 1e-6f);
    EXPECT_EQ(converted[1], 1.0f) << "clamped";
    EXPECT_EQ(convertMapChannels({1, 0, 0, 1, 0, 1}, 4, 1).size(), 1u) << "a partial group goes";
    EXPECT_EQ(testkit::thrownMessage([] { convertMapChannels({1}, 2, 1); }),
              "convertMapChannels: a map has 1 channel (gray) or 4 (color)");
}

TEST(parseChannelMask, ReadsLettersOfRgba) {
    // The letters r, g, b and a stand for 1, 2, 4 and 8: RGB gives 1 + 2 + 4 = 7, and a repeated
    // letter sets its bit once.
    EXPECT_EQ(parseChannelMask("RGB"), 7);
    EXPECT_EQ(parseChannelMask("aa"), 8);
    EXPECT_EQ(testkit::thrownMessage([] { parseChannelMask("rx"); }),
              "channels are letters of rgba, not 'rx'");
    // The explicit length keeps the zero byte in the string; a plain literal would end at r.
    EXPECT_THROW(parseChannelMask(std::string("r\0", 2)), std::invalid_argument);
    EXPECT_EQ(testkit::thrownMessage([] { parseChannelMask(""); }),
              "name at least one channel of rgba");
    EXPECT_EQ(channelMaskName(5), "rb");
    EXPECT_EQ(effectiveChannelMask(1, 0), 1);
    // 24 is 16 + 8, and 16 belongs to no letter, so 8 is left.
    EXPECT_EQ(effectiveChannelMask(4, 24), 8);
}

TEST(checkSingleImage, RefusesUdimSets) {
    Texture udim("tile.<UDIM>.png");
    EXPECT_EQ(testkit::thrownMessage([&] { checkSingleImage(udim); }),
              "a scalp map is one image over UVs 0-1: UDIM tile sets can't be used as scalp maps");
    Texture single(1, 1, {0, 0, 0, 1}, 8);
    EXPECT_NO_THROW(checkSingleImage(single));
}

} // namespace
} // namespace velloran
