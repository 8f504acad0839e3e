#pragma once

#include "mesh/Symmetry.h"

namespace velloran {

class ScalpMesh;
struct BrushParams;

// The brush's symmetry setting (axis, centre, topology) on the scalp (may be null).
Symmetry brushSymmetry(const BrushParams& brush, const ScalpMesh* scalp);

} // namespace velloran
