#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

// toUnorm8 of every sample, in parallel.
std::vector<uint8_t> quantize8(std::span<const float> samples);

// toUnorm16 of every sample, in parallel.
std::vector<uint16_t> quantize16(std::span<const float> samples);

// Writes the samples of an image `width` pixels wide with `channels` channels into a TIFF pixel
// area, row by row in parallel: bytes of toUnorm8 at 8 bits, little-endian toUnorm16 at 16,
// little-endian floats at 32. The destination holds samples.size() x bitDepth / 8 bytes.
void quantizeRows(std::span<const float> samples, int32_t width, int32_t channels, int32_t bitDepth,
                  uint8_t* destination);

} // namespace velloran
