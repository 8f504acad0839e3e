/*
 * Copies a window of an image through clamped source coordinates, writing the output in one run,
 * row by row with the channels of a pixel together.
 */
#include "reference/cropImage.h"

#include <algorithm>

namespace velloran {

RefImage cropImage(const RefImage& image, int32_t x0, int32_t y0, int32_t width, int32_t height) {
    RefImage out = zeroImage(width, height, image.channels);
    // The edge clamp of an empty source would read index -1.
    if (image.empty())
        return out;
    float* dst = out.pixels.data();
    for (int32_t y = 0; y < out.height; ++y) {
        const int32_t sy = std::clamp(y0 + y, 0, image.height - 1);
        for (int32_t x = 0; x < out.width; ++x) {
            // With x0 = -2 the output columns 0, 1 and 2 all read source column 0.
            const int32_t sx = std::clamp(x0 + x, 0, image.width - 1);
            for (int32_t c = 0; c < image.channels; ++c)
                *dst++ = image.at(sx, sy, c);
        }
    }
    return out;
}

} // namespace velloran
