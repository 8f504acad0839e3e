#pragma once

#include "mesh/Box3f.h"
#include "strands/Vec3f.h"

namespace velloran {

class ScalpMesh;

// A move and uniform scale: p -> (p - from) * scale + to.
struct BoundsFit {
    Vec3f from;
    Vec3f to;
    float scale = 1.0f;

    Vec3f apply(const Vec3f& p) const { return (p - from) * scale + to; }
    // The inverse map; a scale of exactly 0 is taken as 1.
    Vec3f unapply(const Vec3f& p) const { return (p - to) / (scale == 0.0f ? 1.0f : scale) + from; }
};

// The box of the scalp's points (an empty box, min above max, without points).
Box3f pointBounds(const ScalpMesh& scalp);

// The fit taking scalp a's box centre onto b's, scaled by the ratio of b's box diagonal to a's
// (1 when a's is 0); the identity when either scalp has no points.
BoundsFit boundsFit(const ScalpMesh& a, const ScalpMesh& b);

} // namespace velloran
