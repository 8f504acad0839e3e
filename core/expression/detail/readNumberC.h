#pragma once

#include <cstddef>

namespace velloran::detail {

// Reads a number as the C library's strtod does in the "C" locale, whatever the process locale
// (decimal point ".", "0x" hexadecimal included), from a NUL-terminated text. Returns the count
// of characters read, 0 when none form a number.
std::size_t readNumberC(const char* text, double& value);

} // namespace velloran::detail
