#pragma once

#include "operators/reference/RootTransform.h"

namespace velloran {

class ScalpMesh;
class UvGrid;

// Where referenced curves are bound for one evaluation: the scalp the referenced groom was
// evaluated on (may be null), by UV (with the grid over this scalp) or by closest point, onto
// this groom's scalp. Everything it points to outlives it.
struct BindContext {
    const ScalpMesh* fileScalp = nullptr;
    bool uv = false;
    // Required in UV mode.
    const UvGrid* grid = nullptr;
    const ScalpMesh& scalp;
};

// The placement of a curve rooted at `root` on the file's scalp, with first point p0 and second
// point p1 (p0 again for a one-point curve). By closest point: the root moves to this scalp's
// closest point and the file scalp's normal there (else the curve's first direction) turns onto
// this scalp's normal. By UV: the root moves to the point of this scalp with the root's UV and
// the file's UV tangent frame turns onto this scalp's. Invalid when no point can be found.
RootTransform bindRoot(const BindContext& context, const StrandRoot& root, const Vec3f& p0,
                       const Vec3f& p1);

} // namespace velloran
