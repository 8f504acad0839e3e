#pragma once

#include "mesh/CollisionProbe.h"

#include <cmath>

namespace velloran::detail {

// Whether a point at signed distance f, and distance e from its closest surface point, is left
// where it is: at or above the radius, deeper than depth, or (with a lateral limit) beside the
// surface rather than above it.
inline bool leftAlone(float f, float e, float radius, float depth, const CollisionProbe* probe) {
    return radius <= f || f <= -depth ||
           (probe != nullptr && probe->lateralLimit > 0.0f && e > probe->lateralLimit &&
            e > 2.0f * std::fabs(f));
}

} // namespace velloran::detail
