#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

struct CenterPlan;

// The centres of a plan once randomness has moved them.
struct PlacedCenters {
    // Per centre, the strand it became.
    std::vector<uint64_t> strands;
    // Per centre, where it lies nominally; empty unless asked for.
    std::vector<Vec3f> positions;
};

// Moves each even centre by randomness (clamped to 0 to 2) times its offset and snaps it to the
// allowed strand rooted nearest there; at randomness 0 (or with no allowed strand) every centre
// stays on its even strand. Runs in parallel; the same at any thread count.
PlacedCenters placeCenters(const CenterPlan& plan, float randomness, bool wantPositions);

} // namespace velloran
