#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// Writes an uncompressed TGA file of an 8-bit image (1, 3 or 4 channels, row-major from the top
// row; channels grey or R, G, B(, A)): image type 3 for grey, 2 for colour, top-left origin,
// colour stored B, G, R(, A). The file is written through a temporary that replaces it.
// Throws std::runtime_error, before the file is touched, "writeTga: 1, 3 or 4 channels",
// "writeTga: width and height must be 0 to 65535" and "writeTga: pixel count does not match the
// size"; then "cannot write '<path>'" (or "cannot replace '<path>': ...").
void writeTga(const std::string& path, int32_t width, int32_t height, int32_t channels,
              const std::vector<uint8_t>& pixels);

// writeTga of a four-channel image given as its colour (3 bytes a pixel) and its alpha (1),
// interleaved while writing so that no four-channel copy is made; writeTga's size and count
// errors, then its write errors.
void writeTgaWithAlpha(const std::string& path, int32_t width, int32_t height,
                       const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& alpha);

} // namespace velloran
