#pragma once

#include <cstdint>

namespace velloran {

struct BraidPlacement;
class StrandSet;

// Region mode: strand i of `out` joins the braid whose root is nearest its own (within the
// region; a tie goes to the later path), unless it is a stray, and is laid along the whole path:
// its point j lands at share j / (n - 1) of the braid, leaving the scalp over the gather share
// and fanning out over the tail. The root never moves; a strand that joins no braid keeps its
// points and channel values. An incremental run first restores the strand from `input` and
// clears its channel values. Safe from parallel tasks placing different strands.
void braidRegionStrand(StrandSet& out, const StrandSet& input, bool incremental,
                       const BraidPlacement& placement, uint64_t i);

} // namespace velloran
