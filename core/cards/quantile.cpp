#include "cards/quantile.h"

#include "cards/detail/nanLastOrder.h"

#include <algorithm>
#include <cmath>

namespace velloran {

float quantile(float* values, std::size_t count, float q) {
    if (count == 0)
        return 0.0f;
    const float clamped = q > 0.0f ? (q < 1.0f ? q : 1.0f) : 0.0f;
    // In float like the callers' fractions: (n - 1) x 0.9 for n = 6 is the half 4.5, not 4.49.
    const auto index =
        static_cast<std::size_t>(std::lround(static_cast<float>(count - 1) * clamped));
    std::nth_element(values, values + index, values + count, detail::nanLastLess);
    return values[index];
}

float quantile(std::vector<float>& values, float q) {
    return quantile(values.data(), values.size(), q);
}

} // namespace velloran
