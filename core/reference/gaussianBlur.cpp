/*
 * Smooths lists and rasters with a Gaussian whose weights are divided by their sum, so a constant
 * input stays constant. Both functions take their weights from normalizedKernel and recover the
 * radius from its odd length. The raster version splits the blur into a horizontal pass into a
 * temporary and a vertical pass over that temporary, so the first has to be complete before the
 * second starts.
 */
#include "reference/gaussianBlur.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

std::vector<float> normalizedKernel(float sigma) {
    // Sigma 1 gives radius 3 and 7 weights; sigma 0.1 gives radius 1, so there are at least 3
    // weights. Sigma has to be above 0, because the middle exponent divides 0 by sigma squared.
    const int r = std::max(1, static_cast<int>(std::ceil(3.0f * sigma)));
    std::vector<float> kernel(static_cast<std::size_t>(2 * r + 1));
    float sum = 0.0f;
    for (int i = -r; i <= r; ++i) {
        const float w = std::exp(-0.5f * static_cast<float>(i * i) / (sigma * sigma));
        kernel[static_cast<std::size_t>(i + r)] = w;
        sum += w;
    }
    for (float& w : kernel)
        w /= sum;
    return kernel;
}

} // namespace

std::vector<float> blurSignal(const std::vector<float>& values, float sigma) {
    const std::vector<float> kernel = normalizedKernel(sigma);
    const int r = static_cast<int>(kernel.size() / 2);
    const int n = static_cast<int>(values.size());
    std::vector<float> out(values.size(), 0.0f);
    for (int k = 0; k < n; ++k) {
        float sum = 0.0f;
        // Clamping gives the border value the weight of the taps that fall outside: at k = 0 with
        // radius 3, four of the seven taps read values[0]. An empty list never gets here.
        for (int i = -r; i <= r; ++i)
            sum += kernel[static_cast<std::size_t>(i + r)] *
                   values[static_cast<std::size_t>(std::clamp(k + i, 0, n - 1))];
        out[static_cast<std::size_t>(k)] = sum;
    }
    return out;
}

std::vector<float> blurGray(const std::vector<float>& values, int width, int height, float sigma) {
    const std::vector<float> kernel = normalizedKernel(sigma);
    const int r = static_cast<int>(kernel.size() / 2);
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<float> rows(values.size()), out(values.size());
    parallelFor(
        0, static_cast<std::size_t>(height),
        [&](std::size_t y) {
            const float* src = values.data() + y * w;
            float* dst = rows.data() + y * w;
            for (int x = 0; x < width; ++x) {
                float sum = 0.0f;
                for (int i = -r; i <= r; ++i)
                    sum += kernel[static_cast<std::size_t>(i + r)] *
                           src[std::clamp(x + i, 0, width - 1)];
                dst[x] = sum;
            }
        },
        16);
    parallelFor(
        0, static_cast<std::size_t>(height),
        [&](std::size_t y) {
            float* dst = out.data() + y * w;
            std::fill(dst, dst + w, 0.0f);
            // Adds whole weighted rows instead of walking down each column, which keeps memory
            // access contiguous. Each task writes only its own output row but reads up to r rows
            // on either side from the finished first pass.
            for (int i = -r; i <= r; ++i) {
                const float k = kernel[static_cast<std::size_t>(i + r)];
                const float* src =
                    rows.data() +
                    static_cast<std::size_t>(std::clamp(static_cast<int>(y) + i, 0, height - 1)) *
                        w;
                for (std::size_t x = 0; x < w; ++x)
                    dst[x] += k * src[x];
            }
        },
        16);
    return out;
}

} // namespace velloran
