#pragma once

#include "strands/Vec3f.h"

namespace velloran {

class ScalpMesh;

// Keeps strands drawn into a braid from afar on the scalp while they gather: without a scalp it
// does nothing.
struct ScalpPress {
    const ScalpMesh* scalp = nullptr;
    // The height above the scalp a pressed point is held at, scene units.
    float lift = 0.0f;

    // With weight w strictly between 0 and 1, sets p's height above its closest scalp point to
    // lift + w * max(0, height - lift): held at the lift near the root, free as w reaches 1.
    void apply(Vec3f& p, float w) const;
};

} // namespace velloran
