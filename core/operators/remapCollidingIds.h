#pragma once

#include <cstdint>
#include <unordered_map>

namespace velloran {

class StrandSet;

// For each id of b that was replaced, its new id; the first replacement of an id is the one
// kept.
using IdRemap = std::unordered_map<uint64_t, uint64_t>;

// Gives b's strands ids that a does not use and that repeat nowhere in b: in strand order, a
// strand keeps its id unless a or an earlier strand of b holds it (before or after renaming),
// else it takes the first of hashCombine(id, 0x9e3779b97f4a7c15), applied again and again,
// that none of those holds. b's ids are made private only when one changes. Returns the
// replacements. Requires fewer than 2^32 - 1 strands in b.
IdRemap remapCollidingIds(const StrandSet& a, StrandSet& b);

} // namespace velloran
