#pragma once

#include <cstddef>

namespace velloran {

class ScalpMesh;

// A stand-alone mesh of triangles first to first + count - 1 of `mesh` (the range clamped to
// the mesh), with only the points they use, in their order, and the range's corner UVs, colour
// sets long enough to cover it, rest points, whole polygons and subdivision request. It has no
// pieces, piece link or refinement record. Never fails on the range.
ScalpMesh cutTriangleRange(const ScalpMesh& mesh, std::size_t first, std::size_t count);

} // namespace velloran
