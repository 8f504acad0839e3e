#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// The float maps of a card bake: square, `size` x `size` texels row by row from the top row
// (v = 1), one value per texel, three for `tangent`, `normal` and `color`. Tangent and normal
// are unit vectors in card space (x across, y root to tip, z out of the card); colour is
// linear. Immutable once shared.
struct CardMaps {
    int32_t size = 0;
    bool hasIridescence = false;
    std::vector<float> coverage;
    std::vector<float> depth; // 0.5 on the card plane, more in front
    std::vector<float> ao;    // 1 open
    std::vector<float> rootU;
    std::vector<float> rootV;
    std::vector<float> seed;
    std::vector<float> rootToTip;
    std::vector<float> clumpId;
    std::vector<float> iridescence; // zeros unless hasIridescence
    std::vector<float> thickness;   // unnormalised sum of coverages
    std::vector<float> tangent;
    std::vector<float> normal;
    std::vector<float> color;

    // The specular shade of a texel, 0 to 1: brightest at the root, varied per strand by
    // +-0.15, halved where fully occluded.
    float shadeAt(std::size_t texel) const;
};

} // namespace velloran
