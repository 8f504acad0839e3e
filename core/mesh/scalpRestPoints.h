#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

class ScalpMesh;

// A copy of the scalp's rest points when it has them, else of its points.
std::vector<Vec3f> scalpRestPoints(const ScalpMesh& scalp);

} // namespace velloran
