#pragma once

#include "operators/scatter/ScatterOp.h"

#include <cstdint>
#include <memory>

namespace velloran {

class ScalarField;
class ScalpMesh;
struct GuideRestriction;

// The uvGrid layout: one root per cell of rows x columns over the UV square, at its centre or
// moved at random by up to gridRandom of the cell, in the first triangle (by index) whose UVs
// cover it; cells no triangle covers get none. Ids come from the seed and the cell alone. Kept
// when the preview value lies below the share, then thinned by a mapped density and the
// restriction (null: none). The surface must have corner UVs.
std::shared_ptr<const ScatterOp::Placed>
placeGridRoots(int64_t rows, int64_t columns, float gridRandom, int64_t seed,
               const ScalpMesh& surface, double share, const ScalarField& density,
               double densityBound, const GuideRestriction* restriction);

} // namespace velloran
