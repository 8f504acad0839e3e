#pragma once

#include "strands/Ramp.h"

#include <array>
#include <cstdint>
#include <string>

namespace velloran {

// Both sides of a vane at most.
constexpr std::size_t maxSideEntries = 2;

// Propagate's parameters as one evaluation uses them: angles in radians, counts doubled around
// the shaft, the zones' ends resolved. The mappable length and angle are read per shaft apart.
struct PropagateSettings {
    // Side values in list order: -1 left, +1 right, 0 around the shaft.
    std::array<int32_t, maxSideEntries> sides{-1, 1};
    std::size_t sideCount = 2;
    bool around = false;

    // Vane and down barbs per side entry; downCount is 0 without a down zone.
    int32_t vaneCount = 40;
    int32_t downCount = 0;
    // The down zone reaches past start (its barbs are marked "isDown", even if there are none).
    bool downZone = false;
    float start = 0.15f;
    // max(start, end).
    float end = 1.0f;
    float downEnd = 0.0f;
    float vaneStart = 0.15f;
    int32_t segments = 6;
    int32_t downSegments = 12;

    Ramp lengthProfile{1.0f};
    Ramp angleProfile{1.0f};
    Ramp curlProfile{1.0f};
    Ramp shaftWidthProfile{1.0f};
    float asymmetry = 0.0f;
    float curl = 0.0f;
    float lift = 0.0f;
    float droop = 0.0f;
    float splits = 0.0f;
    float splitAmount = 0.6f;
    float lengthRandom = 0.1f;
    float angleRandom = 0.0f;
    float downLength = 1.0f;
    float downCurl = 0.0f;
    float downFrizz = 0.0f;
    float width = 0.0f;

    bool keepShaft = true;
    float shaftWidth = 0.0f;
    int32_t shaftSides = 6;
    // shaftWidth is above 0 and finite: the shafts become tubes.
    bool rachis = false;
    // Barbs start on the tube's surface (only with a rachis).
    bool rootOnShaft = false;

    int32_t groupId = 0;
    std::string groupName;
    uint64_t seed = 0;
};

} // namespace velloran
