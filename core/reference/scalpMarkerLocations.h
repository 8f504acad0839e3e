#pragma once

#include "reference/MarkerPoint.h"
#include "strands/Vec3f.h"

namespace velloran {

class ScalpMesh;

// Where the ray meets the scalp. False for a scalp without triangles or a miss; on true `point`,
// when given, gets the hit's location and position and twin 0. A caller that needs a fallback
// fills `point` beforehand.
bool scalpRayLocation(const ScalpMesh& scalp, const Vec3f& origin, const Vec3f& direction,
                      MarkerPoint* point);

// The closest point of the scalp, without a distance limit; false and `point` untouched for a
// scalp without triangles.
bool nearestScalpLocation(const ScalpMesh& scalp, const Vec3f& position, MarkerPoint* point);

} // namespace velloran
