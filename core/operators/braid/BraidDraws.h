#pragma once

#include "strands/hash.h"

#include <cstdint>

namespace velloran {

// A strand's random stream in a braid: a pure function of its id and the node's seed. Draw k
// (from 1) has a fixed role: 1 the stray test, 2 the section, 3 and 4 the place in the lobe,
// 5 the tail's fan angle, 6 the fuzz phase, 7 (feed mode) where the strand ends.
class BraidDraws {
public:
    BraidDraws(uint64_t id, int64_t seed)
        : start_(hashMix(hashCombine(id, static_cast<uint64_t>(seed) ^ 0xb4a1d5u))) {}

    uint64_t draw(uint64_t k) const { return hashMix(start_ + k * 0x9e3779b97f4a7c15ull); }
    // The draw as a number in [0, 1).
    float uniform(uint64_t k) const { return unitFloat(draw(k)); }

private:
    uint64_t start_;
};

// What a braided strand takes from its draws.
struct BraidStrandDraws {
    int32_t section = 0;
    // The place in the section's lobe, in braid widths: uniform over a disc of radius lobeFill.
    float u = 0.0f;
    float v = 0.0f;
    float fanAngle = 0.0f;
    float fuzzPhase = 0.0f;
};

// Draws 2 to 6 of the stream.
BraidStrandDraws braidStrandDraws(const BraidDraws& draws, int32_t sections, float lobeFill);

} // namespace velloran
