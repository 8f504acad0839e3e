#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velloran {

// Writes an uncompressed little-endian TIFF file of one strip: 8-bit or 16-bit unsigned
// integers (toUnorm8, toUnorm16) or 32-bit floats, grey for 1 channel, RGB for 3, RGB with
// unassociated alpha for 4. `samples` holds width x height x channels values, row-major from
// the top row, channels interleaved. Throws std::invalid_argument "writeTiff: pixel count does
// not match the size" (channels other than 1, 3, 4, a size not above 0 or another sample count)
// or "writeTiff: 8, 16 or 32 bits", std::runtime_error "the image is too big for a TIFF" when
// the pixel data would pass 4,294,967,280 bytes, then "cannot write '<path>'" (or "cannot
// replace '<path>': ...").
void writeTiff(const std::string& path, int32_t bitDepth, int32_t width, int32_t height,
               int32_t channels, std::span<const float> samples);

} // namespace velloran
