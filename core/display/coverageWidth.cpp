/*
 * Integrates the covered fraction across the cloud numerically, after returning early for inputs
 * that need no sum.
 */
#include "display/coverageWidth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

float coverageWidth(float x) {
    // The negated test also catches NaN, which fails every comparison.
    if (!(x > 0.0f))
        return 0.0f;
    if (x < 0.001f || std::isinf(x))
        return x;
    constexpr int steps = 96;
    const double total = static_cast<double>(x);
    // The clamp keeps the root real for x below 1, where the log is negative; x = 1 gives reach
    // 4.5 and step 0.09375.
    const double reach = std::sqrt(2.0 * std::max(std::log(total), 0.0)) + 4.5;
    const double step = 2.0 * reach / steps;
    const double normalScale = std::sqrt(2.0 * std::numbers::pi);
    double covered = 0.0;
    for (int i = 0; i < steps; ++i) {
        const double c = (i + 0.5) * step - reach;
        const double phi = std::exp(-c * c / 2.0) / normalScale;
        covered += (1.0 - std::exp(-total * phi)) * step;
    }
    return static_cast<float>(covered);
}

} // namespace velloran
