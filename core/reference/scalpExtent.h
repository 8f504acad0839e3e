#pragma once

#include "mesh/Box3f.h"

namespace velloran {

class ScalpMesh;

// The axis-aligned box around the scalp's points.
Box3f scalpBox(const ScalpMesh& scalp);

// The diagonal of scalpBox: the scene scale of guides from photos. Callers reject meshes
// without triangles first.
float scalpExtent(const ScalpMesh& scalp);

} // namespace velloran
