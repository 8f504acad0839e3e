#include "images/sampleEncodings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

TEST(ToHalf, RoundsToNearestEvenWithTheEdgesOfTheRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {-65520.0f, 0xFC00},
        {1e10f, 0x7C00},
        {infinity, 0x7C00},
        {-infinity, 0xFC00},
        {nan, 0x7E00},
        {-nan, 0xFE00},
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal
        {std::ldexp(1.0f, -24), 0x0001}, // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0000}, // a tie: to even, zero
        {std::ldexp(1.5f, -25), 0x0001}, // above the tie
        {std::ldexp(3.0f, -25), 0x0002}, // 1.5 units: a tie, to even
        {std::ldexp(1.0f, -26), 0x0000},
        {-std::ldexp(1.0f, -24), 0x8001},
        {1.0f + std::ldexp(1.0f, -11), 0x3C00}, // halfway between 1 and the next: even
        {1.0f + std::ldexp(3.0f, -11), 0x3C02}, // halfway, odd below: up
        {1.0f + std::ldexp(1.0f, -10), 0x3C01},
        {std::ldexp(2047.0f, -25), 0x0400}, // rounds up from subnormal into normal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toHalf(c.value), c.half);
    }
}

TEST(ToUnorm, ClampsAndRoundsHalvesAwayFromZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float value;
        uint8_t unorm8;
        uint16_t unorm16;
    } cases[] = {
        {0.0f, 0, 0},
        {1.0f, 255, 65535},
        {0.5f, 128, 32768},
        {1.5f, 255, 65535},
        {1.7f, 255, 65535},
        {-0.2f, 0, 0},
        {nan, 0, 0},
        {std::numeric_limits<float>::infinity(), 255, 65535},
        {-std::numeric_limits<float>::infinity(), 0, 0},
        {1.0f / 255.0f, 1, 257},
        {0.5f / 255.0f, 1, 129}, // the product is exactly 0.5: away from zero
        {0.49f / 255.0f, 0, 126},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toUnorm8(c.value), c.unorm8);
        EXPECT_EQ(toUnorm16(c.value), c.unorm16);
    }
}

TEST(ToUnorm, AgreesWithLroundfOfTheClampedProduct) {
    for (int i = 0; i <= 1 << 16; ++i) {
        const float x = static_cast<float>(i) / 65536.0f;
        ASSERT_EQ(toUnorm8(x), static_cast<uint8_t>(std::lroundf(x * 255.0f))) << x;
        ASSERT_EQ(toUnorm16(x), static_cast<uint16_t>(std::lroundf(x * 65535.0f))) << x;
    }
}

// Both directions on either side of their thresholds and past the clamp, against the sRGB
// formulas in double.
TEST(SrgbTransfer, EachDirectionSwitchesFormulaAtItsThresholdAndClamps) {
    const auto decoded = [](double x) {
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const auto encoded = [](double x) {
        return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    };
    const float decodeInputs[] = {0.0f, 0.03f, 0.04f, 0.04045f, 0.041f, 0.05f, 0.5f, 1.0f};
    for (const float x : decodeInputs)
        EXPECT_NEAR(srgbToLinear(x), decoded(x), 1e-6 * decoded(x)) << x;
    const float encodeInputs[] = {0.0f, 0.002f, 0.003f, 0.0031308f, 0.0032f, 0.0035f, 0.5f, 1.0f};
    for (const float x : encodeInputs)
        EXPECT_NEAR(linearToSrgb(x), encoded(x), 1e-6 * encoded(x)) << x;
    // At the thresholds themselves the straight part applies.
    EXPECT_EQ(srgbToLinear(0.04045f), 0.04045f / 12.92f);
    EXPECT_EQ(linearToSrgb(0.0031308f), 12.92f * 0.0031308f);
    const struct {
        float in;
        float out;
    } clamped[] = {{-1.0f, 0.0f}, {2.0f, 1.0f}, {-0.0f, 0.0f}, {1e30f, 1.0f}};
    for (const auto& c : clamped) {
        EXPECT_EQ(srgbToLinear(c.in), c.out) << c.in;
        EXPECT_EQ(linearToSrgb(c.in), c.out) << c.in;
    }
    EXPECT_EQ(linearToSrgb(std::nanf("")), 0.0f);
}

// Stored maps were encoded with the float nearest 1/2.4 as the exponent; with the exact 1/2.4
// some values would encode to another float.
TEST(SrgbTransfer, TheEncodeExponentIsThe32BitFloatNearestOneOver2Point4) {
    EXPECT_EQ(1.0f / 2.4f, 0.41666666f);
    int differs = 0;
    // Up to 1, which is returned as it is.
    for (int i = 0; i < 1 << 16; ++i) {
        const float x = 0.0031309f + (1.0f - 0.0031309f) * static_cast<float>(i) / 65536.0f;
        const auto withExponent = [x](double exponent) {
            return 1.055f * static_cast<float>(std::pow(static_cast<double>(x), exponent)) - 0.055f;
        };
        const float expected = withExponent(static_cast<double>(0.41666666f));
        ASSERT_EQ(linearToSrgb(x), expected) << x;
        differs += withExponent(1.0 / 2.4) != expected;
    }
    EXPECT_GT(differs, 0);
}

// A colour typed as 8-bit sRGB, stored linear and shown again keeps every channel value.
TEST(SrgbTransfer, Every8BitValueSurvivesDecodeAndEncode) {
    for (int v = 0; v < 256; ++v) {
        const float linear = srgbToLinear(static_cast<float>(v) / 255.0f);
        ASSERT_EQ(toUnorm8(linearToSrgb(linear)), v) << linear;
    }
    EXPECT_NEAR(srgbToLinear(128.0f / 255.0f), 0.2158605f, 1e-7f);
}

} // namespace
} // namespace velloran
