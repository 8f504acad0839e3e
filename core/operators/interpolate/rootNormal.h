#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

namespace velloran {

class ScalpMesh;

// The scalp normal at the root; for a root off the scalp, the normal at the scalp point closest
// to the position (no distance limit), or zero when there is none.
Vec3f rootNormal(const ScalpMesh& scalp, const StrandRoot& root, const Vec3f& position);

} // namespace velloran
