/*
 * Shifts the position to pixel-centre coordinates, clamps it and blends the four surrounding
 * pixels.
 */
#include "reference/sampleImage.h"

#include <algorithm>

namespace velloran {

float sampleImage(const RefImage& image, float x, float y, int c) {
    if (image.empty())
        return 0.0f;
    const float u = std::clamp(x - 0.5f, 0.0f, static_cast<float>(image.width - 1));
    const float v = std::clamp(y - 0.5f, 0.0f, static_cast<float>(image.height - 1));
    // u is not negative, so truncation is floor: x = 2.25 gives u = 1.75, x0 = 1 and fx = 0.75.
    const int32_t x0 = static_cast<int32_t>(u);
    const int32_t y0 = static_cast<int32_t>(v);
    // On the last column both neighbours are the same pixel.
    const int32_t x1 = std::min(x0 + 1, image.width - 1);
    const int32_t y1 = std::min(y0 + 1, image.height - 1);
    const float fx = u - static_cast<float>(x0);
    const float fy = v - static_cast<float>(y0);
    return ((1.0f - fx) * image.at(x0, y0, c) + fx * image.at(x1, y0, c)) * (1.0f - fy) +
           ((1.0f - fx) * image.at(x0, y1, c) + fx * image.at(x1, y1, c)) * fy;
}

} // namespace velloran
