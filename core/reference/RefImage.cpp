/*
 * Allocates zero-filled images, taking negative sizes as 0 so that the cast to std::size_t cannot
 * turn them into huge counts.
 */
#include "reference/RefImage.h"

#include <algorithm>

namespace velloran {

RefImage zeroImage(int32_t width, int32_t height, int32_t channels) {
    RefImage image;
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    image.channels = channels;
    image.pixels.assign(static_cast<std::size_t>(image.width) *
                            static_cast<std::size_t>(image.height) *
                            static_cast<std::size_t>(std::max(channels, 0)),
                        0.0f);
    return image;
}

} // namespace velloran
