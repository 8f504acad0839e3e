#pragma once

#include "strands/Vec3f.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// The 64-bit sample word of a distance field: bits 0-15 the signed distance in quanta (int16),
// bits 16-31 the unsigned distance as a half rounded up, bits 32-47 and 48-63 the octahedral
// normal (int16 u, v).
namespace velloran::detail {

inline constexpr uint64_t kSampleNotComputed = 0xFFFFFFFFFFFFFFFFull;
inline constexpr uint64_t kSampleBeingComputed = 0xFFFFFFFFFFFFFFFEull;
// Signed +inf, unsigned +inf, normal (0, 0).
inline constexpr uint64_t kSampleNoSurface = 0x000000007C007FFFull;

inline constexpr int16_t kSignedInfinity = 32767;
inline constexpr uint16_t kHalfInfinity = 0x7C00;

// The smallest half-precision number not below x: 0 for x <= 0, 2^-14 for tiny positive x,
// +inf (0x7C00) for NaN and x >= 65000.
inline uint16_t halfRoundedUp(float x) {
    if (std::isnan(x) || x >= 65000.0f)
        return kHalfInfinity;
    if (x <= 0.0f)
        return 0;
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    if (((bits >> 23) & 0xFFu) <= 112u)
        return 0x0400;
    return static_cast<uint16_t>(std::min<uint32_t>(((bits - 1u) >> 13) - 0x1BFFFu, 0x7C00u));
}

// A half as float, non-decreasing in h; every value above 0x7BFF reads as +inf.
inline float halfToFloat(uint16_t h) {
    if (h > 0x7BFF)
        return std::numeric_limits<float>::infinity();
    if ((h & 0x7C00) != 0)
        return std::bit_cast<float>((static_cast<uint32_t>(h & 0x7FFF) << 13) + 0x38000000u);
    return static_cast<float>(h & 0x3FF) * 0x1p-24f;
}

// std::lround of a finite x of magnitude below 2^31, inline instead of a library call: the
// truncation and the fraction x - trunc(x) are exact, so half-way cases round away from zero.
inline int32_t roundHalfAway(float x) {
    const auto whole = static_cast<int32_t>(x);
    const float fraction = x - static_cast<float>(whole);
    return whole + (fraction >= 0.5f ? 1 : fraction <= -0.5f ? -1 : 0);
}

// Octahedral encoding of a direction in two int16; a zero or non-finite direction gives (0, 0).
inline std::array<int16_t, 2> encodeOctahedral(const Vec3f& n) {
    const float s = std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z);
    if (!(s > 0.0f) || !std::isfinite(s))
        return {0, 0};
    const auto sign = [](float t) { return t >= 0.0f ? 1.0f : -1.0f; };
    const float x = n.x / s;
    const float y = n.y / s;
    float u = x;
    float v = y;
    if (n.z < 0.0f) {
        u = (1.0f - std::fabs(y)) * sign(x);
        v = (1.0f - std::fabs(x)) * sign(y);
    }
    const auto store = [](float t) {
        return static_cast<int16_t>(roundHalfAway(std::clamp(t, -1.0f, 1.0f) * 32767.0f));
    };
    return {store(u), store(v)};
}

// The direction of an octahedral pair, not normalised; (0, 0) decodes to (0, 0, 1).
inline Vec3f decodeOctahedral(int16_t u, int16_t v) {
    constexpr float scale = 32769.0f / 1073741824.0f;
    const float a = static_cast<float>(u) * scale;
    const float b = static_cast<float>(v) * scale;
    const float z = 1.0f - std::fabs(a) - std::fabs(b);
    if (z < 0.0f) {
        const auto sign = [](float t) { return t >= 0.0f ? 1.0f : -1.0f; };
        return {(1.0f - std::fabs(b)) * sign(a), (1.0f - std::fabs(a)) * sign(b), z};
    }
    return {a, b, z};
}

// A signed distance in quanta, clamped to +-32767 (which read as +-inf). NaN stores -inf, so a
// cell holding it is never trusted.
inline int16_t quantizeSignedDistance(float distance, float quantum) {
    const float q = distance / quantum;
    if (q >= 32767.0f)
        return kSignedInfinity;
    if (!(q > -32767.0f))
        return -kSignedInfinity;
    return static_cast<int16_t>(roundHalfAway(q));
}

inline uint64_t packSampleWord(int16_t signedQuanta, uint16_t unsignedHalf,
                               const std::array<int16_t, 2>& normal) {
    return static_cast<uint64_t>(static_cast<uint16_t>(signedQuanta)) |
           (static_cast<uint64_t>(unsignedHalf) << 16) |
           (static_cast<uint64_t>(static_cast<uint16_t>(normal[0])) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(normal[1])) << 48);
}

inline int16_t sampleQuanta(uint64_t word) {
    return static_cast<int16_t>(static_cast<uint16_t>(word & 0xFFFFu));
}

inline uint16_t sampleHalf(uint64_t word) { return static_cast<uint16_t>((word >> 16) & 0xFFFFu); }

// Non-decreasing in q for a positive quantum.
inline float quantaToDistance(int16_t q, float quantum) {
    if (q >= kSignedInfinity)
        return std::numeric_limits<float>::infinity();
    if (q <= -kSignedInfinity)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(q) * quantum;
}

inline float sampleSignedDistance(uint64_t word, float quantum) {
    return quantaToDistance(sampleQuanta(word), quantum);
}

inline float sampleUnsignedDistance(uint64_t word) { return halfToFloat(sampleHalf(word)); }

inline Vec3f sampleNormal(uint64_t word) {
    return decodeOctahedral(static_cast<int16_t>(static_cast<uint16_t>((word >> 32) & 0xFFFFu)),
                            static_cast<int16_t>(static_cast<uint16_t>(word >> 48)));
}

} // namespace velloran::detail
