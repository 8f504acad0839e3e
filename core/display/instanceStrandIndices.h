#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// The indices, ascending, of the strands whose id an instance spec of the set's InstanceSet
// names; empty without an InstanceSet.
std::vector<uint64_t> instanceStrandIndices(const StrandSet& strands);

} // namespace velloran
