#pragma once

#include <cstdint>

namespace velloran {

// The linear value of an sRGB-encoded one clamped to 0..1: x / 12.92 up to 0.04045, else
// ((x + 0.055) / 1.055)^2.4 with the power taken in float. NaN passes through.
float srgbToLinear(float x);

// The sRGB encoding of a linear value clamped to 0..1: 12.92 x up to 0.0031308, else
// 1.055 x^(1/2.4) - 0.055 with the power taken in double. NaN encodes as 0.
float linearToSrgb(float x);

// The stored integer of an 8-bit unsigned channel: x clamped to 0..1, times 255, rounded to
// the nearest integer with halves away from zero. NaN stores 0.
uint8_t toUnorm8(float x);

// The same for a 16-bit unsigned channel (times 65535).
uint16_t toUnorm16(float x);

// The bits of the IEEE 754 half nearest to x, ties to even, subnormals included; the sign is
// kept, NaN becomes 0x7E00 and infinity 0x7C00, magnitudes from 65520 up become infinity and
// those up to 2^-25 zero.
uint16_t toHalf(float x);

} // namespace velloran
