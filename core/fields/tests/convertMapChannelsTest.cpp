/*
 * Checks the conversion of flat map values between one grey channel and four colour channels,
 * including clamping, leftover values and a refused channel count.
 */
#include "fields/convertMapChannels.h"

#include "nodeFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(convertMapChannels, ConvertsBetweenGreyAndColour) {
    EXPECT_EQ(convertMapChannels({0.5f, 0.25f}, 1, 4),
              (std::vector<float>{0.5f, 0.5f, 0.5f, 1, 0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(convertMapChannels({0.5f, 0.25f}, 1, 1), (std::vector<float>{0.5f, 0.25f}));
    // Alpha 0 does not darken the grey. The tolerance allows for rounding in the weighted sum.
    const std::vector<float> converted = convertMapChannels({1, 1, 1, 0, 2, 2, 2, 1}, 4, 1);
    ASSERT_EQ(converted.size(), 2u);
    EXPECT_NEAR(converted[0], 1.0f, 1e-6f);
    EXPECT_EQ(converted[1], 1.0f) << "clamped";
    EXPECT_EQ(convertMapChannels({1, 0, 0, 1, 0, 1}, 4, 1).size(), 1u) << "a partial group goes";
    EXPECT_EQ(fieldstest::thrownMessage([] { convertMapChannels({1}, 2, 1); }),
              "convertMapChannels: a map has 1 channel (gray) or 4 (color)");
}

} // namespace
} // namespace velloran
