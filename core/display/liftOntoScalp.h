#pragma once

#include "strands/Vec3f.h"

namespace velloran {

class ScalpMesh;

// The scalp's closest point to `point` (no distance limit) moved `offset` along its unit normal,
// which goes to *normal when given. Without a closest point (an empty scalp) the point itself,
// *normal untouched.
Vec3f liftOntoScalp(const ScalpMesh& scalp, float offset, const Vec3f& point,
                    Vec3f* normal = nullptr);

} // namespace velloran
