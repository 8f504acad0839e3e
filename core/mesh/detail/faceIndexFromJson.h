#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

namespace velloran::detail {

// A JSON number as a triangle index: fractions truncated toward zero as the JSON reader does,
// and a number outside the 32-bit range read as no face (-1), where a plain conversion would
// be undefined. The value must be a number.
inline int32_t faceIndexFromJson(const nlohmann::json& value) {
    constexpr int64_t lowest = INT32_MIN;
    constexpr int64_t highest = INT32_MAX;
    if (value.is_number_unsigned()) {
        const uint64_t face = value.get<uint64_t>();
        return face <= static_cast<uint64_t>(highest) ? static_cast<int32_t>(face) : -1;
    }
    if (value.is_number_integer()) {
        const int64_t face = value.get<int64_t>();
        return face >= lowest && face <= highest ? static_cast<int32_t>(face) : -1;
    }
    const double face = value.get<double>();
    return face > static_cast<double>(lowest) - 1.0 && face < static_cast<double>(highest) + 1.0
               ? static_cast<int32_t>(face)
               : -1;
}

} // namespace velloran::detail
