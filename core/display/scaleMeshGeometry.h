#pragma once

#include "display/DisplayGeometry.h"

namespace velloran {

struct ScaleMesh;

// The scale mesh as display triangles: per vertex its point, normal and tangent, its colour
// with alpha 1 and its coordinate with the components exchanged (u = the second, v = the
// first); the triangle indices as they are.
DisplayGeometry scaleMeshGeometry(const ScaleMesh& mesh);

} // namespace velloran
