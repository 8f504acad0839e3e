#pragma once

#include "strands/StrandRoot.h"

#include <vector>

namespace velloran {

class ScalarField;
class ScalpMesh;

// Spreads the spots evenly over the rest-pose mesh (blue noise), in place: each root repels its
// 13 nearest within the sum of their spacings and is pushed off the mesh's open border, in its
// tangent plane, snapped back onto the surface every fourth step, for at most 30 steps. The
// spacing is r, or 1.0746 / sqrt(density) where the density is mapped. The same result at any
// thread count; fewer than 2 spots stay as they are.
void relaxBlueNoise(std::vector<StrandRoot>& spots, const ScalpMesh& restMesh, float r,
                    const ScalarField& density);

} // namespace velloran
