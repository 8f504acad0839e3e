#pragma once

#include "strands/hash.h"

#include <cstdint>

namespace velloran {

// hashCombine(hashCombine(hashMix(a), b), c): one hash of three values, order significant. Keys
// the cells of the point grids and seeds per-strand draws.
constexpr uint64_t seedHash(uint64_t a, uint64_t b, uint64_t c) {
    return hashCombine(hashCombine(hashMix(a), b), c);
}

} // namespace velloran
