#pragma once

#include "expression/expressionHash.h"
#include "strands/GradientNoise.h"

#include <cmath>
#include <cstdint>

namespace velloran::detail {

// Helpers shared by the interpreter's inline calls and callBuiltin, so both give the same bits.

inline float clampUnit(float x) { return x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x); }

inline float minOf(float a, float b) { return a > b ? b : a; }
inline float maxOf(float a, float b) { return b > a ? b : a; }

inline float clampBetween(float x, float lo, float hi) {
    const float l = hi < lo ? hi : lo;
    const float h = hi < lo ? lo : hi;
    return x < l ? l : (x > h ? h : x);
}

inline float linearstepOf(float e0, float e1, float x) {
    if (e0 == e1)
        return e0 > x ? 0.0f : 1.0f;
    return clampBetween((x - e0) / (e1 - e0), 0.0f, 1.0f);
}

inline float smoothstepOf(float e0, float e1, float x) {
    if (e0 == e1)
        return e0 > x ? 0.0f : 1.0f;
    const float t = clampBetween((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

inline float seededRand(float seed, float strandRand) {
    return unitFloat(hashFloatPair(seed, strandRand));
}

inline float noiseOf(float x, float y, float z) {
    return 0.5f * gradientNoise(Vec3f{x, y, z}, 28161) + 0.5f;
}

// The last builtin of the inline set, and rand(seed), the one of them that reads the strand.
inline constexpr std::uint8_t lastHotBuiltin = 24;
inline constexpr std::uint8_t seededRandBuiltin = 20;

// Builtins 0 to 24, the ones the interpreter runs without a second dispatch; requires id <= 24
// and the builtin's argument count. Always inlined, so that a caller with a constant id keeps
// only that builtin's code.
[[gnu::always_inline]] inline float callHotBuiltin(std::uint8_t id, const float* a,
                                                   float strandRand) {
    switch (id) {
    case 0:
        return static_cast<float>(std::sin(static_cast<double>(a[0])));
    case 1:
        return static_cast<float>(std::cos(static_cast<double>(a[0])));
    case 2:
        return static_cast<float>(std::tan(static_cast<double>(a[0])));
    case 3:
        return static_cast<float>(std::asin(static_cast<double>(clampUnit(a[0]))));
    case 4:
        return static_cast<float>(std::acos(static_cast<double>(clampUnit(a[0]))));
    case 5:
        return static_cast<float>(std::atan(static_cast<double>(a[0])));
    case 6:
        return std::fabs(a[0]);
    case 7:
        return a[0] > 0.0f ? std::sqrt(a[0]) : 0.0f;
    case 8:
        return std::floor(a[0]);
    case 9:
        return std::ceil(a[0]);
    case 10:
        return a[0] - std::floor(a[0]);
    case 11:
        return static_cast<float>(std::exp(static_cast<double>(a[0])));
    case 12:
        return a[0] > 0.0f ? static_cast<float>(std::log(static_cast<double>(a[0]))) : 0.0f;
    case 13:
        return a[0] > 0.0f ? 1.0f : (a[0] < 0.0f ? -1.0f : 0.0f);
    case 14:
        return static_cast<float>(std::pow(static_cast<double>(a[0]), static_cast<double>(a[1])));
    case 15:
        return static_cast<float>(std::atan2(static_cast<double>(a[0]), static_cast<double>(a[1])));
    case 16:
        return minOf(a[0], a[1]);
    case 17:
        return maxOf(a[0], a[1]);
    case 18:
        return a[1] == 0.0f ? 0.0f : a[0] - std::floor(a[0] / a[1]) * a[1];
    case 19:
        return a[0] > a[1] ? 0.0f : 1.0f;
    case 20:
        return seededRand(a[0], strandRand);
    case 21:
        return clampBetween(a[0], a[1], a[2]);
    case 22:
        return (a[1] - a[0]) * a[2] + a[0];
    case 23:
        return smoothstepOf(a[0], a[1], a[2]);
    case 24:
        return noiseOf(a[0], a[1], a[2]);
    default:
        return 0.0f;
    }
}

} // namespace velloran::detail
