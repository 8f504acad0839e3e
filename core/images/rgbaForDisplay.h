#pragma once

#include "images/TexelRect.h"

#include <cstdint>
#include <vector>

namespace velloran {

// How rgbaForDisplay shows a pixel: mode 4 with a channel 0 to 3 shows that channel as grey,
// mode 4 with any other channel the colour; every other mode the colour, with the source alpha
// when keepAlpha is set. Alpha is 255 otherwise.
struct RgbaDisplayView {
    int32_t mode = 1;
    int32_t channel = -1;
    bool keepAlpha = false;
};

// Writes the view of the rectangle's pixels of an 8-bit image (sourceChannels 1: one grey byte
// per pixel, else four RGBA bytes) into `destination` (width x height x 4 bytes), source row y
// into destination row height - 1 - y; pixels outside the rectangle are left as they are. The
// rectangle is clamped to the image; an empty one writes nothing. Throws std::invalid_argument
// when either buffer is smaller than the image.
void rgbaForDisplay(const std::vector<uint8_t>& source, int32_t width, int32_t height,
                    int32_t sourceChannels, const RgbaDisplayView& view, const TexelRect& rect,
                    std::vector<uint8_t>& destination);

} // namespace velloran
