/*
 * Guards std::pow, so a zero, negative or NaN base gives 0.
 */
#include "operators/interpolate/weightPower.h"

#include <cmath>

namespace velloran {

float weightPower(float base, float power) {
    if (!(base > 0.0f))
        return 0.0f;
    if (power == 2.0f)
        return base * base;
    return std::pow(base, power);
}

} // namespace velloran
