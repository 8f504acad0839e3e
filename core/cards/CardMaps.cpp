/*
 * Computes a texel's specular shade from three of the maps.
 */
#include "cards/CardMaps.h"

#include <algorithm>

namespace velloran {

float CardMaps::shadeAt(std::size_t texel) const {
    // A tip texel with seed 0.5 and ao 1 gets 0.6 * 0.85 * 1 = 0.51.
    const float shade = (1.0f - 0.4f * rootToTip[texel]) * (0.85f + 0.3f * (seed[texel] - 0.5f)) *
                        (0.5f + 0.5f * ao[texel]);
    return std::clamp(shade, 0.0f, 1.0f);
}

} // namespace velloran
