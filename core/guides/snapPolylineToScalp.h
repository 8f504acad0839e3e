#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

class ScalpMesh;

// Whether the polyline's last point lies clearly nearer the scalp than its first: by more than
// 2 % of the polyline's length. False for fewer than two points or a scalp without triangles.
bool rootIsAtEnd(const std::vector<Vec3f>& points, const ScalpMesh& scalp);

// Moves all points rigidly so that the first lies on its closest scalp point, and returns that
// location. Leaves the points unchanged and returns face -1 when there are no points or no
// scalp point is found (a scalp without triangles).
StrandRoot snapPolylineToScalp(std::vector<Vec3f>& points, const ScalpMesh& scalp);

} // namespace velloran
