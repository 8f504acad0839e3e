#pragma once

#include <cmath>
#include <cstdint>

namespace velloran::detail {

// Converts a float holding a whole number to int64 without undefined behaviour: NaN gives 0 and
// magnitudes beyond 2^62 are clamped, so broken inputs (NaN or huge points) give a defined value.
inline int64_t wholeToInt64(float whole) {
    constexpr float limit = 0x1p62f;
    if (std::isnan(whole))
        return 0;
    if (whole > limit)
        return static_cast<int64_t>(limit);
    if (whole < -limit)
        return -static_cast<int64_t>(limit);
    return static_cast<int64_t>(whole);
}

// floor(x) as int64 with the same guards. Truncation is exact below 2^62 (floats from 2^24 on
// are whole), which spares the library floor in the hot noise loops.
inline int64_t floorToInt64(float x) {
    if (std::fabs(x) < 0x1p62f) {
        const auto i = static_cast<int64_t>(x);
        return static_cast<float>(i) > x ? i - 1 : i;
    }
    return wholeToInt64(std::floor(x));
}

} // namespace velloran::detail
