#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// Sub-cards per group: 0 below minStrands (at least 1) strands, else
// max(1, min(count / minStrands, max(1, wanted))). Over a budget above 0 the groups with the
// fewest strands per sub-card (the lower index on ties) give up one at a time, never below one.
std::vector<int32_t> allocateSubCards(const std::vector<uint64_t>& counts, int wanted,
                                      int minStrands, int budget);

} // namespace velloran
