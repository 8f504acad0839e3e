#pragma once

#include "images/Texture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// The RGBA bytes the viewport shows for an image, bottom row first: every component clamped
// to 0..1 and rounded to a byte (NaN gives 0); with channels 4 and a channel 0 to 3 that
// channel as grey, otherwise the colour; alpha 255. Throws std::invalid_argument when the
// pixels do not hold 4 floats per texel.
std::vector<uint8_t> displayTextureBytes(const Texture::Image& image, int32_t channels,
                                         int32_t channel);

// Turns RGBA bytes in place into what the viewport shows: with channels 4 and a channel 0 to 3
// every pixel's colour becomes its byte of that channel; alpha always becomes 255.
void applyDisplayChannel(uint8_t* rgba, std::size_t pixelCount, int32_t channels, int32_t channel);

} // namespace velloran
