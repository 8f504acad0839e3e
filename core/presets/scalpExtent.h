#pragma once

#include <optional>

namespace velloran {

class ScalpMesh;

// A scalp's size: the largest extent of its points' bounding box; none without points or when
// they all coincide.
std::optional<double> scalpExtent(const ScalpMesh& scalp);

} // namespace velloran
