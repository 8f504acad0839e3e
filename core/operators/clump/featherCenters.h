#pragma once

#include "operators/clump/ClumpCenterSet.h"

#include <cstdint>

namespace velloran {

class StrandSet;
struct CenterWeight;
struct PlanSettings;

// Centres along each feather's rows of barbs: the barbs (not shafts, of at least 2 points, in
// previews) grouped by rounded "featherId" and "side" (a NaN or out-of-range value joins no
// group), each row split into about count x its share of the barbs (or its length over size)
// clumps, at most 1000000, and the barb nearest each clump's jittered spot picked. Each guide
// carries the group's "featherId" and "side".
ClumpCenterSet featherCenters(const StrandSet& strands, const PlanSettings& settings,
                              const CenterWeight& weight, uint64_t seed);

} // namespace velloran
