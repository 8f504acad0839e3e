#pragma once

namespace velloran {

class StrandSet;

// Raises b's group ids above a's before the two sets are joined: for each of the per-strand
// channels "clumpId", "braidId" and "featherId" that both sets have, every value of b's at or
// above 0 grows by the block of 2^22 above a's largest id (its floor; only a's strands whose
// "_preview" is at least 0.5 count when a has that channel). Nothing happens to a channel a
// holds no id at or above 0 in; negative values (no group) stay. Throws GraphError, b
// untouched, when a moved value would pass 2^24, where floats stop holding every whole number.
void separateGroupIds(const StrandSet& a, StrandSet& b);

} // namespace velloran
