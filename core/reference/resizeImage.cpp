/*
 * Resizes row by row in parallel, each task writing only its own output row. When neither axis
 * shrinks it samples the source at the mapped pixel centres; otherwise it averages the block of
 * source pixels under each output pixel, so that fine detail is not skipped.
 */
#include "reference/resizeImage.h"

#include "reference/sampleImage.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

RefImage resizeImage(const RefImage& image, int32_t width, int32_t height) {
    RefImage out = zeroImage(width, height, image.channels);
    if (image.empty() || width < 1 || height < 1)
        return out;
    const float sx = static_cast<float>(image.width) / static_cast<float>(width);
    const float sy = static_cast<float>(image.height) / static_cast<float>(height);
    // One shrinking axis is enough to choose averaging for both; the other axis then repeats
    // source pixels instead of interpolating.
    const bool grows = sx <= 1.0f && sy <= 1.0f;
    const int32_t channels = image.channels;
    parallelFor(
        0, static_cast<std::size_t>(height),
        [&](std::size_t row) {
            const int32_t y = static_cast<int32_t>(row);
            float* dst = out.pixels.data() +
                         row * static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
            if (grows) {
                // The half-pixel offsets line up pixel centres: at double width, sx is 0.5 and
                // columns 0 and 1 sample at 0.25 and 0.75.
                for (int32_t x = 0; x < width; ++x)
                    for (int32_t c = 0; c < channels; ++c)
                        *dst++ = sampleImage(image, (static_cast<float>(x) + 0.5f) * sx,
                                             (static_cast<float>(y) + 0.5f) * sy, c);
                return;
            }
            // Source rows touched even partly count in full. Going from 10 rows to 4, sy is 2.5,
            // so output rows 0 and 1 average rows 0 to 2 and 2 to 4, sharing row 2.
            const int32_t y0 = static_cast<int32_t>(std::floor(sy * static_cast<float>(y)));
            // At least one row is taken, and the cap keeps a rounded-up end inside the image.
            const int32_t y1 = std::min(
                std::max(y0 + 1, static_cast<int32_t>(std::ceil(sy * static_cast<float>(y + 1)))),
                image.height);
            for (int32_t x = 0; x < width; ++x) {
                const int32_t x0 = static_cast<int32_t>(std::floor(sx * static_cast<float>(x)));
                const int32_t x1 = std::min(std::max(x0 + 1, static_cast<int32_t>(std::ceil(
                                                                 sx * static_cast<float>(x + 1)))),
                                            image.width);
                const int32_t count = (x1 - x0) * (y1 - y0);
                for (int32_t c = 0; c < channels; ++c) {
                    float sum = 0.0f;
                    for (int32_t yy = y0; yy < y1; ++yy)
                        for (int32_t xx = x0; xx < x1; ++xx)
                            sum += image.at(xx, yy, c);
                    *dst++ = count > 0 ? sum / static_cast<float>(count) : 0.0f;
                }
            }
        },
        8);
    return out;
}

} // namespace velloran
