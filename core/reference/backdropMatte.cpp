/*
 * Estimates a photo's background colour from its border, then marks the pixels that differ from
 * it. The two steps are separate, so a caller can pass its own colour to the second.
 */
#include "reference/backdropMatte.h"

#include "reference/median.h"

#include <algorithm>
#include <cmath>

namespace velloran {

std::array<float, 3> backdropColor(const RefImage& image) {
    std::array<float, 3> color{0.0f, 0.0f, 0.0f};
    if (image.empty())
        return color;
    const int32_t w = image.width, h = image.height;
    // A 400 x 300 image gives a band of 300 / 40 = 7 pixels, and a 40 x 40 image is raised from 1
    // to 2.
    const int32_t d = std::max(2, std::min(w, h) / 40);
    const int32_t used = std::min(image.channels, 3);
    std::vector<float> band;
    for (int32_t c = 0; c < used; ++c) {
        band.clear();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (x < d || x >= w - d || y < d || y >= h - d)
                    band.push_back(image.at(x, y, c));
        // Using the median, hair that crosses less than half of the band hardly shifts the colour.
        color[static_cast<std::size_t>(c)] = median(band);
    }
    return color;
}

RefImage backdropMatte(const RefImage& image, const std::array<float, 3>& backdrop) {
    RefImage matte = zeroImage(image.width, image.height, 1);
    const std::size_t count = image.pixelCount();
    const std::size_t channels = static_cast<std::size_t>(image.channels);
    const std::size_t used = std::min<std::size_t>(channels, 3);
    for (std::size_t p = 0; p < count; ++p) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < used; ++c) {
            const float diff = image.pixels[p * channels + c] - backdrop[c];
            sum += diff * diff;
        }
        // The distance combines the channels: 0.07 off in each of three gives about 0.121 and
        // counts as foreground, while 0.1 off in a single one does not.
        matte.pixels[p] = std::sqrt(sum) > 0.12f ? 1.0f : 0.0f;
    }
    return matte;
}

} // namespace velloran
