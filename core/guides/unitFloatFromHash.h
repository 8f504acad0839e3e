#pragma once

#include "strands/hash.h"

#include <cstdint>

namespace velloran {

// The top 24 bits of the SplitMix64 finaliser of z as a float in [0, 1). hashMix adds the
// golden ratio before finalising, so it is taken off first.
constexpr float unitFloatFromHash(uint64_t z) {
    const uint64_t mixed = hashMix(z - 0x9E3779B97F4A7C15ull);
    return static_cast<float>(mixed >> 40) * 0x1p-24f;
}

} // namespace velloran
