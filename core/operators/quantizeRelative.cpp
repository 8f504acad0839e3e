#include "operators/quantizeRelative.h"

#include <cmath>

namespace velloran {

namespace {

constexpr double stepsPerDecade = 230.0;

float snapToGrid(float q) {
    if (!(q > 0.0f) || !std::isfinite(q))
        return q;
    const double r = std::round(std::log10(static_cast<double>(q)) * stepsPerDecade);
    return static_cast<float>(std::pow(10.0, r / stepsPerDecade));
}

} // namespace

float quantizeRelative(float v, double unit) {
    if (unit != 1.0 && unit > 0.0 && std::isfinite(unit)) {
        const auto q = static_cast<float>(v / unit);
        // v itself when q is off the grid, rather than v / unit x unit with its rounding.
        if (!(q > 0.0f) || !std::isfinite(q))
            return v;
        return static_cast<float>(snapToGrid(q) * unit);
    }
    return snapToGrid(v);
}

} // namespace velloran
