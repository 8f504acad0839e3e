/*
 * Evaluates a bank of oriented filters at the masked pixels of a one-channel image. The kernels
 * are built once by gaborKernel and interleaved into a single table, which the row tasks then only
 * read. Each row task gathers the patch around a pixel, multiplies it by all orientations in one
 * sweep and writes the magnitudes to that pixel's own slice of the result. Tasks therefore share
 * no writable data.
 */
#include "reference/gaborResponses.h"

#include "reference/gaborKernel.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

// Orientations are padded to blocks of this many so the inner loop has a fixed length the
// compiler turns into vector multiply-adds.
constexpr std::size_t block = 8;

} // namespace

std::vector<float> gaborResponses(const RefImage& image, const std::vector<uint8_t>& mask,
                                  int orientations, float wavelength) {
    // A count of zero or below is treated as one orientation, so the result then holds one value
    // per pixel.
    const std::size_t n = static_cast<std::size_t>(std::max(orientations, 1));
    std::vector<float> result(image.pixelCount() * n, 0.0f);
    if (image.empty())
        return result;
    // Rounds up to a whole number of blocks: 12 orientations give (12 + 7) / 8 * 8 = 16 columns,
    // the last 4 of which stay zero.
    const std::size_t padded = (n + block - 1) / block * block;
    int32_t r = 0;
    std::vector<float> taps; // per patch value, the padded weights of every orientation
    for (std::size_t i = 0; i < n; ++i) {
        const GaborKernel kernel = gaborKernel(
            static_cast<double>(i) * std::numbers::pi / static_cast<double>(n), wavelength);
        // The radius depends on the wavelength alone, so the first kernel fixes the radius and
        // table size for all orientations.
        if (taps.empty()) {
            r = kernel.radius;
            taps.assign(kernel.weights.size() * padded, 0.0f);
        }
        for (std::size_t k = 0; k < kernel.weights.size(); ++k)
            taps[k * padded + i] = kernel.weights[k];
    }
    const std::size_t patchSize = taps.size() / padded;
    const int32_t w = image.width, h = image.height;

    parallelFor(
        0, static_cast<std::size_t>(h),
        [&](std::size_t row) {
            const int32_t y = static_cast<int32_t>(row);
            std::vector<float> patch(patchSize);
            std::vector<float> sums(padded);
            for (int32_t x = 0; x < w; ++x) {
                const std::size_t pixel =
                    row * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                if (!mask[pixel])
                    continue;
                // k runs over rows and then columns, the order in which gaborKernel stores its
                // weights; another gathering order would pair values with the wrong taps.
                std::size_t k = 0;
                for (int32_t dy = -r; dy <= r; ++dy) {
                    const float* src = image.pixels.data() +
                                       static_cast<std::size_t>(std::clamp(y + dy, 0, h - 1)) *
                                           static_cast<std::size_t>(w);
                    for (int32_t dx = -r; dx <= r; ++dx)
                        patch[k++] = src[std::clamp(x + dx, 0, w - 1)];
                }
                std::fill(sums.begin(), sums.end(), 0.0f);
                for (std::size_t b = 0; b < padded; b += block) {
                    float acc[block] = {};
                    // Starts at column b of the first patch value and moves by a whole padded row
                    // per value, so one pass accumulates 8 orientations.
                    const float* t = taps.data() + b;
                    for (std::size_t p = 0; p < patchSize; ++p, t += padded) {
                        const float v = patch[p];
                        for (std::size_t l = 0; l < block; ++l)
                            acc[l] += t[l] * v;
                    }
                    for (std::size_t l = 0; l < block; ++l)
                        sums[b + l] = acc[l];
                }
                // Only the first n sums are copied, which drops the padding. The magnitude makes a
                // dark strand and a light strand answer alike.
                float* out = result.data() + pixel * n;
                for (std::size_t i = 0; i < n; ++i)
                    out[i] = std::fabs(sums[i]);
            }
        },
        2);
    return result;
}

} // namespace velloran
