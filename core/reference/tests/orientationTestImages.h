#pragma once

#include "reference/RefImage.h"

#include <cmath>
#include <numbers>

namespace velloran::testkit {

// Stripes of the period (pixels) running along the direction at `degrees` (x right, y down).
inline RefImage stripeImage(int32_t width, int32_t height, double degrees, double period) {
    RefImage image = zeroImage(width, height, 1);
    const double theta = degrees * std::numbers::pi / 180.0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double across = (y + 0.5) * std::cos(theta) - (x + 0.5) * std::sin(theta);
            image.pixels[static_cast<std::size_t>(y * width + x)] =
                static_cast<float>(0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * across / period));
        }
    return image;
}

} // namespace velloran::testkit
