/*
 * Clamps first, then uses the straight segment near black and the power curve above.
 */
#include "reference/srgbToLinear.h"

#include <algorithm>
#include <cmath>

namespace velloran {

float srgbToLinear(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

} // namespace velloran
