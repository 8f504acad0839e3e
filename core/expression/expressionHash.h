#pragma once

#include "strands/hash.h"

#include <bit>
#include <cstdint>

namespace velloran {

// The IEEE-754 pattern of a float, zero-extended: the form in which floats enter the hashes of
// the random builtins.
constexpr std::uint64_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// The hash of two floats: b's pattern mixed, then a's folded in.
constexpr std::uint64_t hashFloatPair(float a, float b) {
    return hashCombine(hashMix(bits(b)), bits(a));
}

} // namespace velloran
