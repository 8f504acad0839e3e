/*
 * Places the instances of a set on their strands and returns the placements that succeeded. Strand
 * ids are first mapped to indices, then a pass over the specs, split into ranges when there are
 * many, fills a placement and a success flag per spec. A serial step afterwards closes the gaps,
 * so the result's order does not depend on how the ranges were run.
 */
#include "mesh/placeInstances.h"

#include "mesh/detail/StrandIdMap.h"
#include "mesh/detail/placeInstanceSpec.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

namespace {

struct PlacementPass {
    const detail::PlacementInputs& inputs;
    const detail::StrandIdMap& strandOf;
    InstancePlacement* placements;
    uint8_t* placed;

    void run(std::size_t begin, std::size_t end) const {
        const InstanceSpecList& specs = inputs.set->specs;
        constexpr std::size_t ahead = 8; // the id map is far larger than the cache
        for (std::size_t s = begin; s < end; ++s) {
            if (s + ahead < end)
                strandOf.prefetch(specs[s + ahead].strandId);
            const int64_t strand = strandOf.indexOf(specs[s].strandId);
            // The sign test comes first, so a negative index is never cast to unsigned and such a
            // spec is just flagged as not placed.
            placed[s] = strand >= 0 && detail::placeInstanceSpec(
                                           inputs, s, static_cast<uint64_t>(strand), placements[s])
                            ? 1
                            : 0;
        }
    }
};

} // namespace

std::vector<InstancePlacement> placeInstances(const InstanceSet& set, const StrandSet& strands,
                                              const ScalpMesh* scalp) {
    const std::size_t specCount = set.specs.size();
    if (specCount == 0)
        return {};
    // The first strand of an id wins.
    const detail::StrandIdMap strandOf = detail::StrandIdMap::ofStrands(strands.ids.get());
    const detail::PlacementInputs inputs = detail::placementInputs(set, strands, scalp);
    std::vector<InstancePlacement> placements(specCount);
    // Whole bytes rather than vector<bool>, whose packed bits would make ranges on different
    // threads write the same memory.
    std::vector<uint8_t> placed(specCount, 0);
    const PlacementPass pass{inputs, strandOf, placements.data(), placed.data()};
    constexpr std::size_t grain = 256;
    if (specCount <= grain)
        pass.run(0, specCount);
    else
        detail::parallelRange(
            0, specCount, grain,
            [](const void* ctx, std::size_t begin, std::size_t end) {
                static_cast<const PlacementPass*>(ctx)->run(begin, end);
            },
            &pass);
    // Compacted in place, in the set's order: no second list of placements.
    std::size_t kept = 0;
    // kept never passes s, so a copy overwrites no placement still to be read: flags 1, 0, 1 move
    // entry 2 into slot 1 and leave kept at 2.
    for (std::size_t s = 0; s < specCount; ++s)
        if (placed[s] != 0) {
            if (kept != s)
                placements[kept] = placements[s];
            ++kept;
        }
    placements.resize(kept);
    return placements;
}

} // namespace velloran
