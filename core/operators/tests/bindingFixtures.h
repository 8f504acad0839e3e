#pragma once

#include "operatorFixtures.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <memory>

namespace velloran {
class ScalpMesh;
}

// Scalps the binding tests bind between.
namespace velloran::optest {

// A flat n x n grid of unit quads in the plane y = height over x, z in [0, n], its normal +y
// (`up`) or -y, with per-corner UVs (x / n, z / n).
std::shared_ptr<ScalpMesh> flatUvScalp(int n, float height, bool up);

// A root inside triangle 0 of such a grid.
inline constexpr StrandRoot gridRoot{0, 0.25f, 0.25f};

} // namespace velloran::optest
