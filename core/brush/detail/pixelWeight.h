#pragma once

#include "brush/ScalpVisibility.h"
#include "images/BrushFalloff.h"

#include <cmath>

namespace velloran::detail {

// The falloff of a projected point's pixel distance from the brush centre, 0 where the scalp
// hides the point; the visibility is asked only for points of positive weight.
inline float pixelWeight(float px, float py, const Vec3f& point, float x, float y, float radius,
                         const BrushFalloff& falloff, const ScalpVisibility* visibility) {
    // sqrt rather than hypot: hypot's overflow care costs more than the rest of the weight.
    const float dx = px - x;
    const float dy = py - y;
    const float w = falloff.weight(std::sqrt(dx * dx + dy * dy), radius);
    if (w > 0.0f && visibility && visibility->occluded(point))
        return 0.0f;
    return w;
}

} // namespace velloran::detail
