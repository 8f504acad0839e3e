#pragma once

#include "strands/StrandSet.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velloran {

// One named group of strands for export (one curves object per group).
struct StrandGroup {
    int32_t id = 0;
    std::string name;
    StrandSet strands;
    bool hasBarbs = false; // the strands hold at least one feather barb
};

// The strands grouped by the rounded value of a per-strand channel (0 for a missing, short,
// non-finite or negative value), one group per id in ascending order. Id 0 is named
// defaultName, others by `names` or as "group" (channel "groupId") or the channel's name
// followed by the id. A set without strands gives one empty group 0. Never throws but for
// memory exhaustion.
std::vector<StrandGroup> strandGroupsByChannel(const StrandSet& strands, const std::string& channel,
                                               const std::string& defaultName,
                                               const std::map<int32_t, std::string>& names);

// The groups with every group of more than maxStrands strands cut into near-equal consecutive
// chunks named name_0, name_1, ...; maxStrands 0 means no limit.
std::vector<StrandGroup> splitStrandGroups(std::vector<StrandGroup> groups, uint64_t maxStrands);

} // namespace velloran
