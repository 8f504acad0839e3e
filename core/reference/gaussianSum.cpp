/*
 * Computes an unnormalised Gaussian sum in two passes, along rows into a temporary and then down
 * columns into the result. Both passes hand contiguous runs to addScaled, one tap at a time.
 * Within a pass each task writes a single row, and the column pass reads rows written by others,
 * so it can start only after the row pass is done.
 */
#include "reference/gaussianSum.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// dst[k] += weight * src[k] over a contiguous run: the one loop both passes vectorise.
void addScaled(float* dst, const float* src, std::size_t count, float weight) {
    for (std::size_t k = 0; k < count; ++k)
        dst[k] += weight * src[k];
}

} // namespace

std::vector<float> gaussianSum(const std::vector<float>& values, int width, int height,
                               int channels, float sigma) {
    std::vector<float> result(values.size(), 0.0f);
    if (width < 1 || height < 1 || channels < 1 || values.empty())
        return result;
    // Sigma 1 gives radius 3. The middle weight is 1 and the weights are left undivided, so the
    // sums grow with sigma.
    const int r = std::max(1, static_cast<int>(std::ceil(2.5f * sigma)));
    std::vector<float> kernel(static_cast<std::size_t>(2 * r + 1));
    for (int i = -r; i <= r; ++i)
        kernel[static_cast<std::size_t>(i + r)] =
            std::exp(-0.5f * static_cast<float>(i * i) / (sigma * sigma));

    const std::size_t rowValues =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const std::size_t ch = static_cast<std::size_t>(channels);
    std::vector<float> tmp(values.size(), 0.0f);
    // Tap by tap over the row, so every output still sums its taps from -r to r in order.
    parallelFor(
        0, static_cast<std::size_t>(height),
        [&](std::size_t y) {
            const float* src = values.data() + y * rowValues;
            float* dst = tmp.data() + y * rowValues;
            for (int i = -r; i <= r; ++i) {
                // lo and hi bound the pixels x for which x + i stays inside the row. With width
                // 10, tap -3 covers x = 3 to 9 and reads 0 to 6, while tap 2 covers x = 0 to 7 and
                // reads 2 to 9. A tap at least as long as the row covers nothing and is skipped.
                const int lo = std::max(0, -i);
                const int hi = std::min(width, width - i);
                if (lo >= hi)
                    continue;
                // Offsets and counts are multiplied by the channel count, so a shift moves whole
                // pixels and each channel adds only to itself.
                addScaled(dst + static_cast<std::size_t>(lo) * ch,
                          src + static_cast<std::size_t>(lo + i) * ch,
                          static_cast<std::size_t>(hi - lo) * ch,
                          kernel[static_cast<std::size_t>(i + r)]);
            }
        },
        8);
    parallelFor(
        0, static_cast<std::size_t>(height),
        [&](std::size_t y) {
            float* dst = result.data() + y * rowValues;
            const int yi = static_cast<int>(y);
            for (int i = -r; i <= r; ++i) {
                const int yy = yi + i;
                if (yy < 0 || yy >= height)
                    continue;
                addScaled(dst, tmp.data() + static_cast<std::size_t>(yy) * rowValues, rowValues,
                          kernel[static_cast<std::size_t>(i + r)]);
            }
        },
        8);
    return result;
}

} // namespace velloran
