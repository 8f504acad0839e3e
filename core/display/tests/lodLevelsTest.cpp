/*
 * Checks the conversion from a pixel scale to an integer level, eight levels per doubling, and the
 * two scales computed back from a level. INT_MIN stands for no level, both as the previous level
 * and as a result.
 */
#include "display/lodLevels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

// The float whose 8 log2 is about b.
float pixelScaleOfLevel(double b) { return static_cast<float>(std::exp2(b / 8.0)); }

TEST(LodLevels, QuantizeWithHysteresis) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x;
        int32_t previous;
        int32_t level;
    };
    // A scale that is zero, negative, infinite or not a number gives INT_MIN whatever the previous
    // level was. With previous level 8, a position of 8.7499 stays at 8 although 9 is nearer. The
    // smallest float, 2^-149, gives 8 * -149 = -1192.
    const Case cases[] = {
        {0.0f, INT_MIN, INT_MIN},
        {-2.0f, 8, INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0, INT_MIN},
        {inf, 0, INT_MIN},
        {2.0f, INT_MIN, 8},
        {0.5f, INT_MIN, -8},
        // Within 0.75 of the previous level it stays; from 0.75 on it moves.
        {pixelScaleOfLevel(8.7499), 8, 8},
        {pixelScaleOfLevel(8.7501), 8, 9},
        {pixelScaleOfLevel(7.2501), 8, 8},
        {pixelScaleOfLevel(7.2499), 8, 7},
        {pixelScaleOfLevel(-4.7), -4, -4},
        {pixelScaleOfLevel(-4.76), -4, -5},
        // Nearest integer, halves away from zero.
        {pixelScaleOfLevel(2.5001), INT_MIN, 3},
        {pixelScaleOfLevel(2.4999), INT_MIN, 2},
        {pixelScaleOfLevel(-2.4999), INT_MIN, -2},
        {pixelScaleOfLevel(-2.5001), INT_MIN, -3},
        {pixelScaleOfLevel(-0.6), INT_MIN, -1},
        {std::numeric_limits<float>::denorm_min(), INT_MIN, -1192},
        {std::numeric_limits<float>::max(), INT_MIN, 1024},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quantizeLodLevel(c.x, c.previous), c.level) << c.x << " after " << c.previous;
}

TEST(LodLevels, LevelScalesAndPixelScales) {
    struct Case {
        int32_t level;
        float scale;
    };
    // The scale is 2^(level / 4), held at 1 below level 0 and at the level 31 value above it:
    // 2^7.75 is about 215.27.
    const Case levelScales[] = {
        {-1, 1.0f},           {0, 1.0f},          {4, 2.0f},
        {2, std::sqrt(2.0f)}, {31, 215.2694823f}, {40, 215.2694823f},
    };
    for (const Case& c : levelScales)
        EXPECT_FLOAT_EQ(lodLevelScale(c.level), c.scale) << c.level;
    // Here the scale is 2^(level / 8) and negative levels shrink it: 12 gives 2^1.5, about 2.828.
    const Case pixelScales[] = {
        {0, 1.0f}, {8, 2.0f}, {-8, 0.5f}, {12, 2.8284271f}, {-16, 0.25f},
    };
    for (const Case& c : pixelScales)
        EXPECT_FLOAT_EQ(lodLevelPixelScale(c.level), c.scale) << c.level;
    EXPECT_EQ(lodLevelPixelScale(INT_MIN), std::numeric_limits<float>::infinity());
}

} // namespace
} // namespace velloran
