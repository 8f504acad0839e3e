#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velloran {

// Writes one float image (width x height x channels samples, row-major from the top row,
// channels interleaved) as the format names it ("exr", "tif"/"tiff", "png", "tga", as
// normalizeImageFormat reads them) at a bit depth the format allows. Throws
// std::runtime_error "writeImageFile: 1, 3 or 4 channels", "writeImageFile: pixel count does
// not match the size", "no <bits>-bit <format> files" (an unknown format fails here), then the
// format writer's errors.
void writeImageFile(const std::string& path, const std::string& format, int32_t bitDepth,
                    int32_t width, int32_t height, int32_t channels,
                    std::span<const float> samples);

} // namespace velloran
