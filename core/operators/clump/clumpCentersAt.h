#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// Evenly spread centre strands about `spacing` apart, for operators that group strands without
// being a Clump (Braid): Clump's plan in size mode with a constant weight of 1 and a groom
// scale of 1, placed with randomness 0.3. One strand index per centre, in plan order; empty
// for a spacing that is not a finite number above 0. The same for the same arguments.
std::vector<uint64_t> clumpCentersAt(const StrandSet& strands, const ScalpMesh* scalp,
                                     float spacing, uint64_t seed);

} // namespace velloran
