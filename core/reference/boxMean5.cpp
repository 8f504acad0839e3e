/*
 * Smooths a row-major grid by averaging a small window around each pixel. Every window is summed
 * afresh from the input, so no rounding error is carried from one pixel to the next.
 */
#include "reference/boxMean5.h"

#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

std::vector<float> boxMean5(const std::vector<float>& values, int width, int height, int grain) {
    std::vector<float> out(values.size(), 0.0f);
    const std::size_t w = static_cast<std::size_t>(width);
    // Each task writes only its own row of out and only reads values, so the rows need no locking.
    // A grain below 1 is raised to 1.
    parallelFor(
        0, static_cast<std::size_t>(height),
        [&](std::size_t row) {
            const int y = static_cast<int>(row);
            const int y0 = std::max(0, y - 2), y1 = std::min(height - 1, y + 2);
            for (int x = 0; x < width; ++x) {
                const int x0 = std::max(0, x - 2), x1 = std::min(width - 1, x + 2);
                float sum = 0.0f;
                for (int yy = y0; yy <= y1; ++yy)
                    for (int xx = x0; xx <= x1; ++xx)
                        sum +=
                            values[static_cast<std::size_t>(yy) * w + static_cast<std::size_t>(xx)];
                // Dividing by the clipped window's size keeps borders from darkening: on a large
                // grid a corner averages 9 values and an interior pixel 25.
                out[row * w + static_cast<std::size_t>(x)] =
                    sum / static_cast<float>((y1 - y0 + 1) * (x1 - x0 + 1));
            }
        },
        static_cast<std::size_t>(std::max(grain, 1)));
    return out;
}

} // namespace velloran
