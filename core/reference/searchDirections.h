#pragma once

#include "reference/Vec3d.h"

#include <array>

namespace velloran {

// The 26 unit directions from a cube cell to its neighbours: for i = -1, 0, 1 and then
// j = -1, 0, 1, the vectors (i, j, -1), (i, j, 0) unless i = j = 0, and (i, j, 1), normalised.
// The order decides ties between candidate cameras.
const std::array<Vec3d, 26>& searchDirections();

} // namespace velloran
