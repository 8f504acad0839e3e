/*
 * Checks the RGB and HSV conversions in both directions, with hue counted in turns from 0 to 1,
 * and the hue shift built on the same scale.
 */
#include "strands/Hsv.h"

#include "vec3Expect.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(Hsv, ConvertsBothWays) {
    struct Case {
        Vec3f rgb, hsv;
    };
    // For the last row the channel range is 0.8 - 0.2 = 0.6, so hue is (0.4 - 0.2) / 0.6 / 6 =
    // 1/18 and saturation 0.6 / 0.8 = 0.75. Grey has no hue and reports 0.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}},
        {{0, 1, 0}, {1.0f / 3.0f, 1, 1}},
        {{0, 0, 0.5f}, {2.0f / 3.0f, 1, 0.5f}},
        {{1, 0, 1}, {5.0f / 6.0f, 1, 1}},
        {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
        {{0.8f, 0.4f, 0.2f}, {1.0f / 18.0f, 0.75f, 0.8f}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(vec3Near(rgbToHsv(c.rgb), c.hsv, 1e-6f)) << c.rgb;
        EXPECT_TRUE(vec3Near(hsvToRgb(c.hsv), c.rgb, 1e-6f)) << c.hsv;
    }
    EXPECT_TRUE(vec3Near(hsvToRgb({1.25f, 1, 1}), hsvToRgb({0.25f, 1, 1}), 1e-6f));
}

TEST(Hsv, ShiftHueScalesTheShiftByTheClampedAmount) {
    EXPECT_TRUE(vec3Near(shiftHue({1, 0, 0}, 1.0f / 3.0f, 1), {0, 1, 0}, 1e-5f));
    EXPECT_TRUE(vec3Near(shiftHue({1, 0, 0}, 1.0f / 3.0f, 3), {0, 1, 0}, 1e-5f));
    // The amount is clamped to 0..1, then scales the shift: 2/3 * 0.5 is a third of a turn.
    EXPECT_TRUE(vec3Near(shiftHue({1, 0, 0}, 2.0f / 3.0f, 0.5f), {0, 1, 0}, 1e-5f));
    EXPECT_TRUE(vec3Near(shiftHue({0.8f, 0.4f, 0.2f}, 0.3f, -1), {0.8f, 0.4f, 0.2f}, 1e-6f));
}

} // namespace
} // namespace velloran
