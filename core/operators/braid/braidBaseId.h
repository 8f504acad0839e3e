#pragma once

#include <cstdint>

namespace velloran {

class StrandSet;

// What a Braid adds to its braid numbers so that the braids of earlier Braid nodes keep theirs:
// 0 when the strands carry no "braidId", else the smallest multiple of 4194304 above the
// largest whole part of their ids (NaN and strands whose "_preview" is below 0.5 left out; 0
// when that is below 0). Throws GraphError when the base plus `largestNumber`, the largest
// braid number of this node, would pass 16777216, where a float channel stops holding
// consecutive whole numbers.
int32_t braidBaseId(const StrandSet& strands, double largestNumber);

} // namespace velloran
