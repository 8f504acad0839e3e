#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velloran::detail {

// lroundf(clamp(v, 0, 1) x 255) with the product in float; NaN gives 0.
inline uint8_t toByte(float v) {
    if (!(v > 0.0f))
        return 0;
    return static_cast<uint8_t>(std::lroundf(std::min(v, 1.0f) * 255.0f));
}

} // namespace velloran::detail
