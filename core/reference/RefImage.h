#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// The float raster of photos, mattes and masks: pixel (x, y) covers [x, x + 1) x [y, y + 1),
// rows from the top, its channels adjacent at (y * width + x) * channels.
struct RefImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 1; // 1, 3 or 4
    std::vector<float> pixels;

    // An absent photo or matte: no rows, no columns or no values.
    bool empty() const { return width < 1 || height < 1 || pixels.empty(); }
    std::size_t pixelCount() const {
        return empty() ? 0 : static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    float at(int32_t x, int32_t y, int32_t c = 0) const {
        return pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)) *
                          static_cast<std::size_t>(channels) +
                      static_cast<std::size_t>(c)];
    }
};

// A zero image of the size and channel count.
RefImage zeroImage(int32_t width, int32_t height, int32_t channels);

} // namespace velloran
