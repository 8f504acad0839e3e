#include "mesh/placeInstances.h"

#include "mesh/detail/StrandIdMap.h"
#include "mesh/detail/placeInstanceSpec.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

std::vector<InstancePlacement> placeInstances(const InstanceSet& set, const StrandSet& strands,
                                              const ScalpMesh* scalp) {
    const std::size_t specCount = set.specs.size();
    if (specCount == 0)
        return {};
    // Only the ids the specs name; the first strand of an id wins.
    detail::StrandIdMap strandOf(specCount);
    for (const InstanceSpec& spec : set.specs)
        strandOf.insert(spec.strandId, -1);
    const std::vector<uint64_t>& ids = strands.ids.get();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (int64_t* slot = strandOf.find(ids[i]); slot != nullptr && *slot < 0)
            *slot = static_cast<int64_t>(i);

    const detail::PlacementInputs inputs = detail::placementInputs(set, strands, scalp);
    std::vector<InstancePlacement> placements(specCount);
    std::vector<uint8_t> placed(specCount, 0);
    parallelFor(
        0, specCount,
        [&](std::size_t s) {
            const int64_t strand = strandOf.valueOf(set.specs[s].strandId);
            if (strand >= 0)
                placed[s] = detail::placeInstanceSpec(inputs, s, static_cast<uint64_t>(strand),
                                                      placements[s])
                                ? 1
                                : 0;
        },
        256);
    // Compacted in place, in spec order: no second list of placements.
    std::size_t kept = 0;
    for (std::size_t s = 0; s < specCount; ++s)
        if (placed[s] != 0)
            placements[kept++] = placements[s];
    placements.resize(kept);
    return placements;
}

} // namespace velloran
