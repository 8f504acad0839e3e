#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::detail {

// The four values of every texel of an interleaved buffer of 1-4 channels, in parallel: each
// sample divided by its largest value (255 or 65535 unless given, so that one is exactly 1), and
// one above it (a PNM sample past its maximum) read as 1; grey fills red, green and blue, and a
// missing alpha is 1.
std::vector<float> expandToRgba(const uint8_t* samples, std::size_t texels, int channels,
                                float largest = 255.0f);
std::vector<float> expandToRgba(const uint16_t* samples, std::size_t texels, int channels,
                                float largest = 65535.0f);

} // namespace velloran::detail
