#pragma once

#include <string>

namespace velloran {

class Texture;

// Writes a single-image texture as an 8-bit PNG of its texel centres, top row first: grey
// (one channel) when every texel has R = G = B and alpha 255 after toUnorm8, else RGBA.
// Throws std::invalid_argument for a UDIM set ("a scalp map is one image over UVs 0-1: UDIM
// tile sets can't be used as scalp maps") or a texture without size ("writeImagePng: the
// image has no size"), then writeCompressedPng's errors.
void writeImagePng(const Texture& texture, const std::string& path);

} // namespace velloran
