/*
 * Selects one order statistic by partially ordering its own copy, so the caller's order survives;
 * five values with q 0.5 give index 2, the median.
 */
#include "reference/percentile.h"

#include <algorithm>

namespace velloran {

float percentile(std::vector<float> values, float q) {
    if (values.empty())
        return 0.0f;
    const std::size_t n = values.size();
    const std::size_t index =
        std::min(static_cast<std::size_t>(static_cast<float>(n - 1) * q), n - 1);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                     values.end());
    return values[index];
}

} // namespace velloran
