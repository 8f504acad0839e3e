#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velloran {

// One channel of an OpenEXR file: its name and the place of its sample within a pixel of the
// interleaved source.
struct ExrChannel {
    char name;
    int32_t offset;
};

// The channels written for 1, 3 or 4 source channels, in name order: Y; B, G, R; A, B, G, R.
std::vector<ExrChannel> exrChannelList(int32_t channels);

// Writes a single-part scanline OpenEXR file, ZIP-compressed in blocks of 16 scanlines (a block
// the compression would not shrink is stored raw): half samples at bit depth 16, floats at any
// other. `samples` holds width x height x channels values, row-major from the top row,
// channels interleaved. Throws std::invalid_argument "writeExr: pixel count does not match
// the size" for channels other than 1, 3, 4, a size not above 0 or another sample count, and
// std::runtime_error "cannot write '<path>'" (or "cannot replace '<path>': ...").
void writeExr(const std::string& path, int32_t bitDepth, int32_t width, int32_t height,
              int32_t channels, std::span<const float> samples);

// The blocks of a checked image, in parallel, each one y, the data size and the data.
std::vector<std::vector<uint8_t>> encodeExrChunks(int32_t width, int32_t height, int32_t channels,
                                                  std::span<const float> samples,
                                                  const std::vector<ExrChannel>& channelList,
                                                  bool half);

} // namespace velloran
