/*
 * Collects the specs' strand ids in a hash set, then scans the strands once, so no strand needs a
 * search through the specs.
 */
#include "display/instanceStrandIndices.h"

#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"

#include <unordered_set>

namespace velloran {

std::vector<uint64_t> instanceStrandIndices(const StrandSet& strands) {
    std::vector<uint64_t> indices;
    if (!strands.instances)
        return indices;
    // Several specs on one strand collapse into one entry.
    std::unordered_set<uint64_t> carrying;
    carrying.reserve(strands.instances->specs.size());
    for (const InstanceSpec& spec : strands.instances->specs)
        carrying.insert(spec.strandId);
    const std::vector<uint64_t>& ids = strands.ids.get();
    for (uint64_t i = 0; i < ids.size(); ++i)
        if (carrying.count(ids[i]) != 0)
            indices.push_back(i);
    return indices;
}

} // namespace velloran
