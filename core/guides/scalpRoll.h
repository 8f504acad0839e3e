#pragma once

#include "strands/StrandFrames.h"
#include "strands/Vec3f.h"

#include <vector>

namespace velloran {

class ScalpMesh;
struct TubeSpec;

// Per point, the roll (radians, added to the tube's twist) that lays a shaped tube's flat side
// against the scalp where the scalp is within a few cross-section radii (widths times scale),
// fading out from 2 to 6 radii, smoothed twice. Empty when no roll exceeds 1e-6. frames are
// one per point; requires 2 or more points.
std::vector<float> scalpRoll(const std::vector<Vec3f>& points,
                             const std::vector<StrandFrame>& frames, const TubeSpec& tube,
                             const ScalpMesh& scalp, float scale);

} // namespace velloran
