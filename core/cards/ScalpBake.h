#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// A groom baked over its scalp's UVs: size x size texels, row 0 at v = 1, column 0 at u = 0.
struct ScalpBake {
    int32_t size = 0;
    std::vector<uint8_t> color; // R, G, B per texel, sRGB encoded
    std::vector<uint8_t> alpha; // coverage per texel
};

} // namespace velloran
