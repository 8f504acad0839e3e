#pragma once

#include <cstddef>
#include <cstdint>

namespace velloran::detail {

// Filters every row of an image of `height` rows of rowBytes bytes (bpp bytes per pixel) into
// `filtered` ((rowBytes + 1) x height bytes): each row gets the PNG filter, None to Paeth, whose
// bytes read as signed have the least sum of magnitudes (the lower type on a tie), as its type
// byte and its bytes. Rows run in parallel, 16 at a time.
void filterPngRows(const uint8_t* image, std::size_t rowBytes, std::size_t height, std::size_t bpp,
                   uint8_t* filtered);

} // namespace velloran::detail
