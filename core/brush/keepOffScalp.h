#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

class ScalpMesh;

// The polyline walked from its root with every segment's input length, each point lifted to
// at least `clearance` above the nearest surface (flattened along the surface, then aimed at
// most twice). Unchanged for fewer than 2 points or a scalp without triangles; never fails.
std::vector<Vec3f> keepOffScalp(const std::vector<Vec3f>& points, const ScalpMesh& scalp,
                                float clearance);

} // namespace velloran
