/*
 * Runs the plan and placement steps back to back, with a count of 0 so that the spacing decides,
 * and keeps just the strand indices of the result.
 */
#include "operators/clump/clumpCentersAt.h"

#include "operators/clump/CenterPlan.h"
#include "operators/clump/CenterWeight.h"
#include "operators/clump/placeCenters.h"

namespace velloran {

std::vector<uint64_t> clumpCentersAt(const StrandSet& strands, const ScalpMesh* scalp,
                                     float spacing, uint64_t seed) {
    const std::shared_ptr<const CenterPlan> plan =
        planCenters(strands, scalp, 0, spacing, CenterWeight{}, seed, 1.0);
    return placeCenters(*plan, 0.3f, false).strands;
}

} // namespace velloran
