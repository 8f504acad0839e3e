/*
 * Doubles the magnitude to place the slider's ends: 3 gives 0 to 6, -3 gives -6 to 6, and 0.2
 * gives 0 to 1.
 */
#include "app/panels/softRangeAround.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {

std::pair<double, double> softRangeAround(double x) {
    const double a = std::max(2.0 * std::fabs(x), 1.0);
    return {x < 0 ? -a : 0.0, a};
}

} // namespace velloran::app
