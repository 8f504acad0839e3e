#pragma once

#include <limits>

namespace velloran {

// The maxDistance of ScalpMesh::closestPoint that sets no limit.
inline constexpr float kNoDistanceLimit = std::numeric_limits<float>::infinity();

} // namespace velloran
