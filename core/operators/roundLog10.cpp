/*
 * Rounds in double on the base-10 logarithm, where the steps are evenly spaced, and raises 10 to
 * the result.
 */
#include "operators/roundLog10.h"

#include <cmath>

namespace velloran {

float roundLog10(float x, int stepsPerDecade, bool upward) {
    if (!(x > 0.0f) || !std::isfinite(x))
        return x;
    const double steps = std::log10(static_cast<double>(x)) * stepsPerDecade;
    // For x = 2 at 10 steps per decade, steps is 3.01: nearest gives 10^0.3 = 1.995, upward 10^0.4
    // = 2.512. The 1e-9 keeps a value already on a step from being pushed up by rounding.
    const double m = upward ? std::ceil(steps - 1e-9) : std::round(steps);
    return static_cast<float>(std::pow(10.0, m / stepsPerDecade));
}

} // namespace velloran
