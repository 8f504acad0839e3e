#pragma once

#include <cstdint>

namespace velloran::detail {

// The golden ratio's fraction in 64 bits, splitmix64's step: hashMix of a seed plus k times it
// gives draw k of the seed's stream.
inline constexpr uint64_t goldenGamma = 0x9E3779B97F4A7C15ull;

} // namespace velloran::detail
