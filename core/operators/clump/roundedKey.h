#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace velloran {

// A channel value as a group key: rounded to the nearest whole number, halves away from zero.
// Nothing for NaN and for values whose rounding does not fit in 64 bits, where llround is
// unspecified: such strands join no group.
inline std::optional<int64_t> roundedKey(float value) {
    if (!(value >= -0x1p63f && value < 0x1p63f))
        return std::nullopt;
    return std::llround(value);
}

} // namespace velloran
