#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace velloran {

class StrandSet;

// For each id of b that was replaced, its new id, ascending by old id; the first replacement
// of an id is the one kept. One flat array, so renaming every strand allocates once.
using IdRemap = std::vector<std::pair<uint64_t, uint64_t>>;

// The new id of `id`, or null when it was not replaced.
const uint64_t* renamedId(const IdRemap& remap, uint64_t id);

// Gives b's strands ids that a does not use and that repeat nowhere in b: in strand order, a
// strand keeps its id unless a or an earlier strand of b holds it (before or after renaming),
// else it takes the first of hashCombine(id, 0x9e3779b97f4a7c15), applied again and again,
// that none of those holds. b's ids are made private only when one changes. Returns the
// replacements. Requires fewer than 2^32 - 1 strands in b.
IdRemap remapCollidingIds(const StrandSet& a, StrandSet& b);

} // namespace velloran
