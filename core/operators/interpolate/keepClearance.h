#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstddef>

namespace velloran {

struct ScalpClearance;

// Lifts the parts of a shaped strand that sink into the skin to the clearance margin times the
// influence h above it, keeping each tested point at its unlifted distance from the previous
// one and easing the strand back to its path past the lift. Tests about every sixteenth point
// while nothing sinks (every point below 18 points) and every point around lifts on long
// segments. The root never moves. Requires an active clearance.
void keepClearance(const ScalpClearance& clearance, Vec3f* points, std::size_t count,
                   const StrandRoot& location, float h);

} // namespace velloran
