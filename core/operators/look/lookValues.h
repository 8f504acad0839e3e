#pragma once

#include "strands/hash.h"

#include <algorithm>
#include <cstdint>

namespace velloran::detail {

// x clamped to [0, 1], as every look channel is written (NaN passes unchanged).
inline float unitClamp(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

// The colour nodes' random draws: pure functions of a strand's (or feather's) key and a salt, so
// a look never depends on other strands, their order or the thread count.

// A 24-bit draw in [0, 1).
inline float lookUnit(uint64_t key, uint64_t salt) { return unitFloat(hashCombine(key, salt)); }

// A 24-bit draw in [-1, 1).
inline float lookSigned(uint64_t key, uint64_t salt) { return 2.0f * lookUnit(key, salt) - 1.0f; }

} // namespace velloran::detail
