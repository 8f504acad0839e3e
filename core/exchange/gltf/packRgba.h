#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// size x size RGBA texels from an RGB map (3 bytes per texel) and an alpha map (1 byte per
// texel), in texel order. Throws through gltfCheck "the baked maps do not match their size" when
// either map holds another number of bytes.
std::vector<uint8_t> packRgba(int32_t size, const std::vector<uint8_t>& rgb,
                              const std::vector<uint8_t>& alpha);

} // namespace velloran
