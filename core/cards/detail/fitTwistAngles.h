#pragma once

#include "cards/StrandSample.h"
#include "cards/detail/StationValues.h"
#include "strands/StrandFrames.h"

#include <vector>

namespace velloran::detail {

// Per station the turn (radians, from side toward normal) of the line fitted through the
// principal directions the samples spread in across the spine, weighted by how flat that spread
// is, its slope limited to 3.125 degrees per station, times min(share, 1). All 0 when too few
// stations show a direction.
StationValues fitTwistAngles(const std::vector<StrandSample>& samples,
                             const std::vector<StrandFrame>& frames, float share);

} // namespace velloran::detail
