#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

// How bakeScalpTexture paints a groom over its scalp's UVs.
struct ScalpBakeSettings {
    int32_t size = 2048; // texels per side; below 8 bakes at 8
    float reach = 0.0f;  // how far above the scalp points count; <= 0: 3 % of the scalp diagonal
    Vec3f defaultColor{0.3f, 0.2f, 0.12f}; // linear RGB of uncoloured strands and empty texels
    float strandWidth = 0.0f; // width when every strand width is 1; <= 0: the diagonal / 3000
    bool fill = true;         // uncovered texels take the colour of the nearest covered ones
};

} // namespace velloran
