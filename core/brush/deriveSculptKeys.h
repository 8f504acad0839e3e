#pragma once

#include "guides/SculptEdits.h"
#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

struct Guide;
class ScalpMesh;

// One key per segment of the fed guide (at its mid-share) such that applySculptKeys at the same
// strength rebuilds the brushed points from the fed root: each segment's turn away from the fed
// tangent in the fed frame and its length factor, both divided by the strength. No keys for
// fewer than 2 points or a fed guide without length. Throws std::invalid_argument "the Sculpt
// node's strength is 0: raise it to sculpt" for |strength| below 0.001 and "a sculpted guide has
// another point count than its input".
std::vector<SculptKey> deriveSculptKeys(const Guide& fed, const std::vector<Vec3f>& brushed,
                                        float strength, const ScalpMesh* scalp);

// Whether the keys change nothing: every bend within 1e-6 of 0 and every length factor within
// 1e-6 of 1 (NaN fails); true for no keys.
bool isIdentitySculpt(const std::vector<SculptKey>& keys);

} // namespace velloran
