#pragma once

#include "guides/PartSet.h"

namespace velloran {

class ScalpMesh;
class StrandSet;

// The partings combed into the strands: places on the scalp where the strands' root directions
// flow away to both sides of a line, differing by at least splitAngle degrees (clamped to
// 0..180), traced into polylines at least sqrt(scalp area) * minLength long and returned as
// parts named "auto1", "auto2", ... on the scalp. An empty set for a scalp without points,
// triangles, area or one normal per point, for no strands with a root direction, and when
// nothing splits. Results do not depend on the thread count.
PartSet resolveParts(const StrandSet& strands, const ScalpMesh& scalp, float splitAngle,
                     float minLength);

} // namespace velloran
