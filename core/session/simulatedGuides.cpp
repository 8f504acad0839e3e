/*
 * Fetches simulated guides for a time between frames and pairs them with a stamp that changes
 * along with them.
 */
#include "session/simulatedGuides.h"

#include "graph/followGuideSetAlongScalp.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "session/lerpGuides.h"
#include "simulation/SimCache.h"
#include "strands/hash.h"

namespace velloran {

SimulatedGuides cachedSimulationGuides(const SimCache& cache, int32_t frame, double fraction) {
    std::shared_ptr<const GuideSet> guides = cache.guidesAt(frame);
    if (!guides)
        return {nullptr, 0};
    uint64_t key = cache.frameStamp(frame);
    // At a whole frame, or without a next one, the cached set is returned as it is under its plain
    // stamp.
    if (fraction > 0.0 && cache.hasFrame(frame + 1)) {
        guides = lerpGuides(guides, cache.guidesAt(frame + 1), static_cast<float>(fraction));
        // Both frames and the fraction enter the stamp, so 10.25 and 10.5 differ.
        key = hashCombine(hashCombine(key, cache.frameStamp(frame + 1)),
                          static_cast<float>(fraction));
    }
    return {std::move(guides), key};
}

SimulatedGuides followedAlongScalp(SimulatedGuides simulated, const ScalpMesh& scalp,
                                   const ScalpMesh& restScalp) {
    // Only the current scalp's surface is added to the stamp, not the rest scalp's.
    return {followGuideSetAlongScalp(std::move(simulated.first), scalp, restScalp),
            hashCombine(simulated.second, scalp.surfaceKey())};
}

} // namespace velloran
