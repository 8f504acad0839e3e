#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// One feather of a strand set: its strands (the shaft included), ascending, and its shaft
// strand, -1 when it has none.
struct FeatherGroup {
    std::vector<uint64_t> strandIndices;
    int64_t shaft = -1;
};

// The feathers of the set in the order of their first strands: the strands whose "featherId"
// rounds to a whole number of 0 or more (NaN, infinite and huge values are no number), one
// feather per number and root (triangle, u, v). Marks every feather strand with 1 in `taken`
// (grown to one byte per strand when shorter). The first strand of a feather whose "isShaft" is
// above 0.5 and that has two points and a length is its shaft. No "featherId": no feathers.
std::vector<FeatherGroup> collectFeathers(const StrandSet& strands, std::vector<uint8_t>& taken);

} // namespace velloran
