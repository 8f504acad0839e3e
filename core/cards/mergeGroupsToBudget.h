#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// When more than `budget` (above 0) groups hold at least minStrands strands, merges the groups
// into at most `budget`: seeds picked farthest first from the most populous group's centroid
// (mean of its strands' first points; the first group on ties), every group joining its nearest
// seed (the earlier on a tie). Rewrites the indices to the seeds' positions, 0 to seeds - 1;
// -1 stays -1. Requires one entry per strand.
void mergeGroupsToBudget(const StrandSet& strands, std::vector<int32_t>& groups, int budget,
                         int minStrands);

} // namespace velloran
