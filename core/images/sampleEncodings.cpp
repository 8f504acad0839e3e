#include "images/sampleEncodings.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velloran {

namespace {

// lroundf of a product in [0, scale]: the float product plus 0.5 is exact in double, so the
// truncation rounds halves away from zero exactly as lroundf does, without the library call.
uint32_t roundedScaled(float x, float scale) {
    if (!(x > 0.0f))
        return 0;
    if (x >= 1.0f)
        return static_cast<uint32_t>(scale);
    return static_cast<uint32_t>(static_cast<double>(x * scale) + 0.5);
}

} // namespace

float srgbToLinear(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float x) {
    if (!(x > 0.0f))
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    if (x <= 0.0031308f)
        return 12.92f * x;
    // The exponent is the float nearest 1/2.4, as every stored map has used.
    const float power =
        static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(1.0f / 2.4f)));
    return 1.055f * power - 0.055f;
}

uint8_t toUnorm8(float x) { return static_cast<uint8_t>(roundedScaled(x, 255.0f)); }

uint16_t toUnorm16(float x) { return static_cast<uint16_t>(roundedScaled(x, 65535.0f)); }

uint16_t toHalf(float x) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude > 0x7F800000u)
        return sign | 0x7E00u;
    // 65520 (0x477FF000) is the first magnitude that rounds past the largest half.
    if (magnitude >= 0x477FF000u)
        return sign | 0x7C00u;
    const int32_t exponent = static_cast<int32_t>(magnitude >> 23) - 127;
    if (exponent >= -14) {
        // Normal half: drop 13 mantissa bits, rounding to nearest even; a carry into the
        // exponent is the correct next value.
        const uint32_t rebased = magnitude - (112u << 23);
        const uint32_t rounded = rebased + 0x0FFFu + ((rebased >> 13) & 1u);
        return sign | static_cast<uint16_t>(rounded >> 13);
    }
    if (exponent < -25)
        return sign;
    // Subnormal half: the value in units of 2^-24, rounded to nearest even.
    const uint32_t mantissa = (magnitude & 0x007FFFFFu) | 0x00800000u;
    // mantissa x 2^(exponent - 23) counted in units of 2^-24.
    const int shift = -exponent - 1;
    const uint32_t whole = mantissa >> shift;
    const uint32_t rest = mantissa & ((1u << shift) - 1u);
    const uint32_t half = 1u << (shift - 1);
    const uint32_t rounded = whole + ((rest > half || (rest == half && (whole & 1u))) ? 1u : 0u);
    return sign | static_cast<uint16_t>(rounded);
}

} // namespace velloran
