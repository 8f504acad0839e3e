/*
 * Stops a strength too near 0, of either sign, and through the negated comparison NaN as well.
 */
#include "brush/detail/checkSculptStrength.h"

#include <cmath>
#include <stdexcept>

namespace velloran::detail {

void checkSculptStrength(float strength) {
    if (!(std::fabs(strength) >= 0.001f))
        throw std::invalid_argument("the Sculpt node's strength is 0: raise it to sculpt");
}

} // namespace velloran::detail
