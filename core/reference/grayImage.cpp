/*
 * Averages the interleaved channels of each pixel with equal weight into a new one-channel image.
 */
#include "reference/grayImage.h"

namespace velloran {

RefImage grayImage(const RefImage& image) {
    RefImage gray = zeroImage(image.width, image.height, 1);
    const std::size_t count = image.pixelCount();
    const std::size_t channels = static_cast<std::size_t>(image.channels);
    // Without channels there is nothing to average, and the scale below would divide by zero.
    if (channels == 0)
        return gray;
    const float scale = 1.0f / static_cast<float>(channels);
    for (std::size_t i = 0; i < count; ++i) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c)
            sum += image.pixels[i * channels + c];
        gray.pixels[i] = sum * scale;
    }
    return gray;
}

} // namespace velloran
