#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// RGBA preview bytes of a card bake: the colour darkened by up to half its linear value where
// the AO's red is 0 (the colour as it is without AO), the coverage's red as alpha. Each input
// is RGBA, width x height x 4 bytes; `ao` may be null.
std::vector<uint8_t> composeCardsPreview(const std::vector<uint8_t>& color,
                                         const std::vector<uint8_t>& coverage,
                                         const std::vector<uint8_t>* ao, int32_t width,
                                         int32_t height);

// The RGBA bytes of the map prefix + name + ".tga" through loadTexture. width and height are 0
// until the first map is read, then the size every later map must have. Throws
// std::runtime_error "cannot read <path>" for a texture without a single image, "the card maps
// of <prefix> differ in size", or the loader's error.
std::vector<uint8_t> readCardMapBack(const std::string& prefix, const std::string& name,
                                     int32_t& width, int32_t& height);

// Rebuilds prefix + "Preview.png" from the Color, Coverage and AO maps on disk; readCardMapBack's
// and the PNG writer's errors.
void writeCardsPreview(const std::string& prefix);

namespace detail {

// composeCardsPreview of `count` pixels whose colour, coverage and AO bytes lie `colorStride`,
// `coverageStride` and `aoStride` bytes apart (ao may be null), in parallel.
std::vector<uint8_t> composePreviewPixels(const uint8_t* color, std::size_t colorStride,
                                          const uint8_t* coverage, std::size_t coverageStride,
                                          const uint8_t* ao, std::size_t aoStride,
                                          std::size_t count);

} // namespace detail
} // namespace velloran
