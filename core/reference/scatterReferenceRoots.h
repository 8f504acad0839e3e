#pragma once

#include "mesh/SurfacePoint.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;

// Up to `count` well spread roots, in the order accepted: 8 area-weighted random candidates
// per root from the seed's stream, accepted while they keep a spacing that starts at
// sqrt(area / count) and shrinks by 0.85 per pass until enough are placed. Empty for a count
// below 1 or a scalp without area.
std::vector<SurfacePoint> scatterReferenceRoots(const ScalpMesh& scalp, int32_t count,
                                                uint64_t seed);

} // namespace velloran
