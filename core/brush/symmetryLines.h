#pragma once

#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

class ScalpMesh;
struct Symmetry;

// Where the mirror crosses the scalp, as segments (consecutive point pairs) lifted `lift` off
// each triangle along its normal: the seam edges whose two vertices are their own mirror, or
// the plane's cut through each triangle. Empty for an inactive symmetry or a mirror built for
// another mesh.
std::vector<Vec3f> symmetryLines(const ScalpMesh& scalp, const Symmetry& symmetry, float lift);

} // namespace velloran
