#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>

namespace velloran {

class ScalpMesh;

// The derivative of position along U over the triangle's corner UVs; zero when the scalp has no
// UV for the triangle's last corner or the UVs are degenerate.
Vec3f uvTangent(const ScalpMesh& scalp, int32_t triangle);

// The frame (t, n, t x n) at a location: n the scalp normal, t the U tangent made
// perpendicular to n, or anyPerpendicular of n where the tangent vanishes, so that a frame is
// always given.
std::array<Vec3f, 3> uvTangentFrame(const ScalpMesh& scalp, const StrandRoot& location);

} // namespace velloran
