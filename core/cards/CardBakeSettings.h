#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class ScalpMesh;

// What one rasterisation of the card atlas is given.
struct CardBakeSettings {
    int32_t size = 2048;                   // atlas side in texels; below 8 counts as 8
    const ScalpMesh* scalp = nullptr;      // gives each strand's root UV
    Vec3f defaultColor{0.3f, 0.2f, 0.12f}; // strands without colours and empty texels
    float strandWidth = 0.0f;    // used when no width varies; 0 or less: mean spine width / 40
    float minStrandWidth = 1.0f; // texels
    float aoStrength = 1.0f;     // 0 or less: no occlusion
    int32_t padding = 8;         // one-texel passes filling empty texels
    float rootFade = 0.06f;      // fraction of the card's length over which coverage fades in
};

} // namespace velloran
