#pragma once

#include "images/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

// A single-image texture (bits 8) of caller bytes, channels interleaved per texel: 1 grey,
// 2 grey and alpha, 3 RGB, 4 RGBA, each byte divided by 255. Throws TextureError
// "textureFromPixels: size does not match its pixels" unless the size is above 0, channels
// is 1-4 and there are width x height x channels bytes.
std::shared_ptr<const Texture> textureFromPixels(int32_t width, int32_t height, int32_t channels,
                                                 const std::vector<uint8_t>& bytes);

} // namespace velloran
