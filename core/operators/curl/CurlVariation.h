#pragma once

#include <cstdint>

namespace velloran {

struct CurlSettings;

// What varies at random from one strand (or clump) to the next.
struct CurlVariation {
    // Radians.
    float phaseAngle = 0.0f;
    float radiusScale = 1.0f;
    // Turns per unit length; negative turns the other way.
    float frequency = 0.0f;
    // Radians: the plane of a wave or zigzag about the strand.
    float planeAngle = 0.0f;
    uint32_t noiseSeed = 0;
};

// The variation of a strand id or clump key: a pure function of the key and the settings.
CurlVariation makeCurlVariation(uint64_t key, const CurlSettings& settings);

} // namespace velloran
