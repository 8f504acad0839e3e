#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace velloran {

class StrandSet;
struct ClumpCenters;

// A centre without an axis strand.
constexpr uint32_t kNoAxisStrand = std::numeric_limits<uint32_t>::max();

// For centres that only say where clumps are ("inputPoints"): per centre the strand that
// shapes its axis, the one of its own strands (at least 2 points, in previews) rooted nearest
// it, ties to the lower index; without feather grouping a centre nobody joined takes the
// nearest such strand of all. kNoAxisStrand where there is none. Parallel; per-centre minima
// are combined atomically, so the result does not depend on the thread count.
std::vector<uint32_t> axisStrands(const StrandSet& strands, const std::vector<Vec3f>& rootPositions,
                                  const std::vector<uint32_t>& assignment,
                                  const ClumpCenters& centers, bool featherGrouping);

// Sets each centre's axis to its axis strand resampled, or to 32 copies of its root point.
void axesFromStrands(const StrandSet& strands, const std::vector<uint32_t>& axisStrands,
                     ClumpCenters& centers);

} // namespace velloran
