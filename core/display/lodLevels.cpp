/*
 * Converts between levels and scales in logarithmic steps: a quarter of a doubling for strand
 * levels, an eighth for view levels.
 */
#include "display/lodLevels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace velloran {

float lodLevelScale(int32_t level) {
    return static_cast<float>(std::exp2(static_cast<double>(std::clamp(level, 0, 31)) / 4.0));
}

int32_t quantizeLodLevel(float x, int32_t previous) {
    // The negated comparison rejects NaN as well.
    if (!(x > 0.0f) || !std::isfinite(x))
        return INT_MIN;
    // For x = 1.05, b is about 0.56: a previous level 0 is held, while without one the result is
    // 1.
    const double b = 8.0 * std::log2(static_cast<double>(x));
    if (previous != INT_MIN && std::fabs(b - static_cast<double>(previous)) < 0.75)
        return previous;
    // |b| <= 8 x 149 for any positive finite float.
    return static_cast<int32_t>(std::round(b));
}

float lodLevelPixelScale(int32_t level) {
    if (level == INT_MIN)
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(std::exp2(static_cast<double>(level) / 8.0));
}

} // namespace velloran
