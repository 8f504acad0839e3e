#pragma once

#include <cstdint>

namespace velloran {

// Chris Wellons' lowbias32 integer hash, the Curl node's 32-bit mixer.
constexpr uint32_t lowbias32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Smooth value noise over turns x (x >= 0) seeded by `seed`: two octaves with cells of 2 and
// 1.25 turns, 0 at x = 0. Defined for any x: NaN, infinite or huge values fall into clamped
// cells instead of undefined integer conversions.
float curlSpacingNoise(uint32_t seed, float x);

// The derivative of curlSpacingNoise with respect to x; its magnitude stays within 1.
float curlSpacingSlope(uint32_t seed, float x);

// A triangle wave of period 2 pi equal to sin(theta) at multiples of pi / 2: kinks at
// pi / 2 + k pi, straight between.
float curlTriangleWave(float theta);

} // namespace velloran
