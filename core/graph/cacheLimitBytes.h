#pragma once

#include <cstdint>

namespace velloran {

// The byte limit of each graph's stored results: VELLORAN_CACHE_LIMIT_MB in MiB, read once per
// process; unset or malformed gives 2 GiB, 0 turns trimming off.
uint64_t cacheLimitBytes();

namespace detail {

// The limit for a value of VELLORAN_CACHE_LIMIT_MB (null when unset): a decimal number after
// leading blanks, trailing text ignored, in any process locale; nothing parsed, negative or NaN
// gives 2 GiB, a byte count past 64 bits the largest one.
uint64_t cacheLimitFromText(const char* text);

} // namespace detail
} // namespace velloran
