/*
 * Moves a plan's centres and snaps them to strands, each task writing only its own index, and
 * leaves the plan itself unchanged.
 */
#include "operators/clump/placeCenters.h"

#include "mesh/PointIndex.h"
#include "operators/clump/CenterPlan.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

PlacedCenters placeCenters(const CenterPlan& plan, float randomness, bool wantPositions) {
    // A NaN randomness fails the test and counts as 0.
    const float r = randomness > 0.0f ? std::min(randomness, 2.0f) : 0.0f;
    const std::size_t count = plan.centers.size();
    PlacedCenters placed;
    placed.strands.resize(count);
    if (wantPositions)
        placed.positions.resize(count);
    const bool snaps = r != 0.0f && !plan.allowed.empty() && plan.allowedIndex;
    parallelFor(
        0, count,
        [&](std::size_t c) {
            const Vec3f p = plan.positions[c] + r * plan.offsets[c];
            // At r 0 the planned position is copied, as adding 0 times an offset may still change
            // bits: -0.0 + 0.0 is 0.0.
            if (wantPositions)
                placed.positions[c] = r != 0.0f ? p : plan.positions[c];
            placed.strands[c] = plan.centers[c];
            if (snaps) {
                const std::size_t k = plan.allowedIndex->nearest(p);
                // Two centres may snap to the same strand; both are kept.
                if (k != std::size_t(-1))
                    placed.strands[c] = plan.allowed[k];
            }
        },
        64);
    return placed;
}

} // namespace velloran
