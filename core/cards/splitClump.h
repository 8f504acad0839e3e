#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// One sub-group of a split clump: its strand indices, ascending, and its depth layer (0 the
// innermost shell).
struct ClumpSubGroup {
    std::vector<uint64_t> strands;
    int32_t layer = 0;
};

// Splits a clump into min(subCards, layers) (1 to 3) depth layers by how far its strands lie out
// along the clump's normal, and each layer into about subCards / layers sub-groups (the outer
// layers take the remainder) by where its strands run across the clump, with kMeans. Innermost
// layer first. Below 2 sub-cards and 2 layers the clump is returned whole, in its order.
std::vector<ClumpSubGroup> splitClump(const StrandSet& strands, const std::vector<uint64_t>& clump,
                                      const ScalpMesh* scalp, int subCards, int layers);

} // namespace velloran
