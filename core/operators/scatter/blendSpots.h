#pragma once

#include "strands/StrandRoot.h"

#include <vector>

namespace velloran {

class ScalpMesh;

// Per root, the surface point nearest even + t (random - even) on the rest-pose mesh: t = 0
// the even spots, 1 the random ones, up to 2 as far again past them. Where no surface lies
// within reach, the nearer of the two spots by t. Both lists are of one length.
std::vector<StrandRoot> blendSpots(const std::vector<StrandRoot>& even,
                                   const std::vector<StrandRoot>& random, const ScalpMesh& restMesh,
                                   float t);

} // namespace velloran
