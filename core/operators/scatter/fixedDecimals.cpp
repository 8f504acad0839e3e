#include "operators/scatter/fixedDecimals.h"

#include <charconv>

namespace velloran {

std::string fixedDecimals(double value, int decimals) {
    // Room for the largest double in fixed notation with its decimals.
    char text[400];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, end.ptr);
}

} // namespace velloran
