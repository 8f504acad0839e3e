/*
 * Checks the conversion of float card maps to bytes, channel by channel, and the length of each
 * byte map. Plain values are clamped and rounded, directions are shifted from -1..1 to 0..1,
 * colour goes through the sRGB curve, and four scalar maps are woven into one attribute map.
 */
#include "cards/makeCardMapBytes.h"

#include "cards/detail/cardMapTexels.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(MakeCardMapBytes, ConvertsEachChannelAndDropsIridescenceWhenAbsent) {
    CardMaps maps = detail::zeroCardMaps(2, false);
    // 0.5 * 255 = 127.5 rounds up to 128, while -0.2 and 1.7 clamp to 0 and 255.
    maps.coverage = {0.5f, 1.0f, -0.2f, 1.7f};
    maps.depth = {0.5f, 0.5f, 0.0f, 1.0f};
    maps.ao = {1.0f, 0.0f, 0.25f, 0.75f};
    maps.rootU = {0.1f, 0.2f, 0.3f, 0.4f};
    maps.rootV = {0.5f, 0.6f, 0.7f, 0.8f};
    maps.seed = {0.0f, 1.0f, 0.5f, 0.5f};
    maps.rootToTip = {1.0f, 0.0f, 0.5f, 0.25f};
    // A component t is stored as (t + 1) / 2, so 0 becomes 128 and 0.6 becomes 0.8 * 255 = 204.
    maps.tangent = {0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.8f, 0.0f};
    maps.color = {0.5f, 0.002f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, -1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
    const CardMapBytes bytes = makeCardMapBytes(maps);
    EXPECT_EQ(bytes.size, 2u);
    EXPECT_EQ(bytes.coverage, (std::vector<uint8_t>{128, 255, 0, 255}));
    EXPECT_EQ(bytes.depth, (std::vector<uint8_t>{128, 128, 0, 255}));
    EXPECT_EQ(bytes.ao, (std::vector<uint8_t>{255, 0, 64, 191}));
    EXPECT_EQ(bytes.tangent,
              (std::vector<uint8_t>{128, 255, 128, 0, 128, 128, 128, 128, 255, 204, 230, 128}));
    // sRGB 0.73536 and 0.02584 of the linear 0.5 and 0.002.
    EXPECT_EQ(bytes.color,
              (std::vector<uint8_t>{188, 7, 255, 0, 0, 0, 255, 0, 188, 255, 255, 255}));
    // Each texel holds rootU, rootV, seed and rootToTip in that order; the first is 0.1, 0.5, 0
    // and 1.
    EXPECT_EQ(bytes.attribute, (std::vector<uint8_t>{26, 128, 0, 255, 51, 153, 255, 0, 77, 179, 128,
                                                     128, 102, 204, 128, 64}));
    EXPECT_TRUE(bytes.iridescence.empty());

    maps.hasIridescence = true;
    maps.iridescence = {0.0f, 0.5f, 1.0f, 2.0f};
    EXPECT_EQ(makeCardMapBytes(maps).iridescence, (std::vector<uint8_t>{0, 128, 255, 255}));
}

TEST(MakeCardMapBytes, SizesEveryMapToTheTexelCount) {
    const CardMapBytes bytes = makeCardMapBytes(detail::zeroCardMaps(5, false));
    EXPECT_EQ(bytes.coverage.size(), 25u);
    EXPECT_EQ(bytes.tangent.size(), 75u);
    EXPECT_EQ(bytes.attribute.size(), 100u);
    EXPECT_EQ(bytes.color.size(), 75u);
    EXPECT_EQ(bytes.ao.size(), 25u);
    EXPECT_EQ(makeCardMapBytes(CardMaps{}).coverage.size(), 0u);
}

} // namespace
} // namespace velloran
