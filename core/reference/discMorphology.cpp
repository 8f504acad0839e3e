#include "reference/discMorphology.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran {

namespace {

// The largest (or smallest) value within the disc around each pixel; the search of a pixel
// ends at the extreme a matte can reach (1, or 0).
RefImage discExtreme(const RefImage& image, int radius, bool largest) {
    RefImage out = image;
    if (image.empty() || radius <= 0)
        return out;
    const int32_t w = image.width, h = image.height;
    const float bound = largest ? 1.0f : 0.0f;
    // Half-width of the disc on each row offset.
    std::vector<int32_t> reach(static_cast<std::size_t>(2 * radius + 1));
    for (int32_t dy = -radius; dy <= radius; ++dy)
        reach[static_cast<std::size_t>(dy + radius)] =
            static_cast<int32_t>(std::sqrt(static_cast<double>(radius * radius - dy * dy)));
    parallelFor(
        0, static_cast<std::size_t>(h),
        [&](std::size_t row) {
            const int32_t y = static_cast<int32_t>(row);
            for (int32_t x = 0; x < w; ++x) {
                float best = image.at(x, y);
                for (int32_t dy = -radius; dy <= radius && best != bound; ++dy) {
                    const int32_t yy = y + dy;
                    if (yy < 0 || yy >= h)
                        continue;
                    const int32_t half = reach[static_cast<std::size_t>(dy + radius)];
                    const float* src = image.pixels.data() +
                                       static_cast<std::size_t>(yy) * static_cast<std::size_t>(w);
                    for (int32_t xx = std::max(0, x - half); xx <= std::min(w - 1, x + half); ++xx)
                        best = largest ? std::max(best, src[xx]) : std::min(best, src[xx]);
                }
                out.pixels[row * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = best;
            }
        },
        8);
    return out;
}

} // namespace

RefImage dilateDisc(const RefImage& image, int radius) { return discExtreme(image, radius, true); }

// The minimum directly rather than through 1 - dilate(1 - image), which rounds.
RefImage erodeDisc(const RefImage& image, int radius) { return discExtreme(image, radius, false); }

} // namespace velloran
