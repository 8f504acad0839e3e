#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <array>

namespace velloran {

class ScalpMesh;

// The frame (t, n, t x n) at a location: t and n the U tangent and the normal of uvFrameAt, or,
// where the UVs give no frame, n the scalp normal and t anyPerpendicular of it, so that a frame
// is always given.
std::array<Vec3f, 3> uvTangentFrame(const ScalpMesh& scalp, const StrandRoot& location);

} // namespace velloran
