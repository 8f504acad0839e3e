#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// The 8-bit maps of an in-memory card bake, texels as in CardMaps: coverage, depth and ao one
// byte each, tangent three (0.5 + 0.5 x), attribute four (rootU, rootV, seed, rootToTip),
// colour three (sRGB) and iridescence one, empty when the bake has none.
struct CardMapBytes {
    uint32_t size = 0;
    std::vector<uint8_t> coverage;
    std::vector<uint8_t> depth;
    std::vector<uint8_t> tangent;
    std::vector<uint8_t> attribute;
    std::vector<uint8_t> color;
    std::vector<uint8_t> ao;
    std::vector<uint8_t> iridescence;
};

} // namespace velloran
