#pragma once

#include "guides/ProfilePoint.h"

#include <cstdint>
#include <vector>

namespace velloran {

// The cross-section of one tube shape in profile coordinates.
struct TubeProfile {
    std::vector<ProfilePoint> points; // closed outline, counter-clockwise, 96 points
    std::vector<uint64_t> corners;    // indices of the sharp corners, ascending, no repeats
    ProfilePoint pole;                // the interior point found farthest from the outline
    float inradius = 1.0f;            // its distance to the outline, at least 0.001
};

} // namespace velloran
