#pragma once

#include <array>

namespace velloran {

class Texture;

// The map image's bilinear sample at (u, v) with u and v clamped to the centres of the edge
// texels, so a sample never wraps the first and last column or row together. Not clamped.
std::array<float, 4> sampleMapColor(const Texture& texture, float u, float v);

// The luminance of sampleMapColor; alpha ignored, not clamped.
float sampleMapGray(const Texture& texture, float u, float v);

} // namespace velloran
