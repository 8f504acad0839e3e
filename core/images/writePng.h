#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// PNG bytes of an 8-bit image (row-major from the top row, 1-4 channels interleaved) without
// compression: every row unfiltered, in stored deflate blocks. Fast enough to save after each
// stroke. Throws std::runtime_error "writePng: bad size or channels" for a size not above 0 or
// channels outside 1-4, "writePng: pixel count does not match the size" otherwise.
std::vector<uint8_t> writePng(int32_t width, int32_t height, int32_t channels,
                              const std::vector<uint8_t>& pixels);

// Writes writePng's bytes to the file (through a temporary that then replaces it); its errors,
// then std::runtime_error "can't write <path>".
void writePngFile(const std::string& path, int32_t width, int32_t height, int32_t channels,
                  const std::vector<uint8_t>& pixels);

} // namespace velloran
