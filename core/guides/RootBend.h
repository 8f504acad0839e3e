#pragma once

#include "strands/MinimalRotation.h"
#include "strands/StrandFrames.h"

#include <vector>

namespace velloran {

struct HierarchyGuide;

// How a shaped guide's children lean from the guide's root tangent towards its root normal, so
// a tube lying along the scalp starts out of it. Inactive: no rotation, reach 1.
struct RootBend {
    bool active = false;
    MinimalRotation rotation; // the root tangent onto the bent direction
    MinimalRotation inverse;
    float reach = 1.0f; // share of the guide the bend fades over, 0.001 to 1

    // max(0, 1 - t / reach)² when active, else 0.
    float weight(float t) const;
};

// The bend of a guide with a shaped tube, a root normal and 2 or more points: none while the
// root tangent is within 30 degrees of the normal, full from 60 degrees, fading over three tube
// radii (widths times scale). frames are the guide's.
RootBend rootBend(const HierarchyGuide& guide, const std::vector<StrandFrame>& frames, float scale);

} // namespace velloran
