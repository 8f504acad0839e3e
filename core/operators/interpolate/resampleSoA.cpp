/*
 * Works on strands held as separate x, y and z arrays: filling them, measuring their segments and
 * resampling them to evenly spaced points. The lengths from segmentLengths feed resampleSoA, so
 * they must match the coordinates when it runs.
 */
#include "operators/interpolate/resampleSoA.h"

#include <algorithm>
#include <cmath>

namespace velloran {

void fillSoA(float* x, float* y, float* z, std::size_t count, const Vec3f& p) {
    std::fill(x, x + count, p.x);
    std::fill(y, y + count, p.y);
    std::fill(z, z + count, p.z);
}

void segmentLengths(const float* x, const float* y, const float* z, std::size_t count,
                    float* lengths) {
    if (count == 0)
        return;
    lengths[0] = 0.0f;
    for (std::size_t i = 1; i < count; ++i) {
        const float dx = x[i] - x[i - 1], dy = y[i] - y[i - 1], dz = z[i] - z[i - 1];
        lengths[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
}

void resampleSoA(const float* x, const float* y, const float* z, const float* lengths,
                 std::size_t count, std::size_t samples, Vec3f* out, float* cumulative) {
    cumulative[0] = 0.0f;
    for (std::size_t i = 1; i < count; ++i)
        cumulative[i] = cumulative[i - 1] + lengths[i];
    // Lengths 0, 1, 3 accumulate to 0, 1, 4; three samples then step by 2, and the middle one lies
    // a third of the way into the second segment.
    const float step = cumulative[count - 1] / float(samples - 1);
    std::size_t j = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const float a = float(i) * step;
        // j only moves forward because a never decreases; the bound keeps j + 1 a valid point even
        // if rounding carries a past the end.
        while (j + 2 < count && cumulative[j + 1] < a)
            ++j;
        const float segment = lengths[j + 1];
        const float f =
            segment > 0.0f ? std::clamp((a - cumulative[j]) / segment, 0.0f, 1.0f) : 0.0f;
        out[i] = {x[j] + f * (x[j + 1] - x[j]), y[j] + f * (y[j + 1] - y[j]),
                  z[j] + f * (z[j + 1] - z[j])};
    }
}

} // namespace velloran
