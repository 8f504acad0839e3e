/*
 * Hashes a key with the seed into one state, takes four draws from it and scales them by the
 * settings into phase, radius, frequency and plane. The noise seed is mixed from the bits of the
 * same four draws.
 */
#include "operators/curl/CurlVariation.h"

#include "operators/curl/CurlSettings.h"
#include "operators/curl/curlNoise.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"

#include <bit>

namespace velloran {

namespace {

constexpr uint64_t gamma = 0x9E3779B97F4A7C15ull;

} // namespace

CurlVariation makeCurlVariation(uint64_t key, const CurlSettings& settings) {
    const uint64_t s = hashMix(hashCombine(key, static_cast<uint64_t>(settings.seed) ^ 0xC041u));
    float u[5] = {};
    uint32_t bits[5] = {};
    for (uint64_t k = 1; k <= 4; ++k) {
        u[k] = unitFloat(hashMix(s + k * gamma));
        bits[k] = std::bit_cast<uint32_t>(u[k]);
    }
    CurlVariation v;
    v.phaseAngle = (u[1] * settings.phaseRandom + settings.phase) * kTwoPi;
    v.radiusScale = (2.0f * u[2] - 1.0f) * settings.randomness + 1.0f;
    // Frequency varies half as much as radius: at randomness 0.4 a draw of 0 gives a radius scale
    // of 0.6 but a frequency factor of 0.8.
    v.frequency = ((2.0f * u[3] - 1.0f) * (settings.randomness * 0.5f) + 1.0f) * settings.frequency;
    const bool planar = settings.shape == CurlShape::wave || settings.shape == CurlShape::zigzag;
    v.planeAngle = planar ? u[4] * kTwoPi : 0.0f;
    v.noiseSeed = lowbias32(
        lowbias32(lowbias32(lowbias32(bits[4] ^ 0x5BAC1E5u) ^ bits[3]) ^ bits[2]) ^ bits[1]);
    return v;
}

} // namespace velloran
