#pragma once

#include "guides/ProfilePoint.h"

#include <cmath>

namespace velloran::detail {

// The straight-line distance between two cross-section points.
inline float profileDistance(const ProfilePoint& a, const ProfilePoint& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace velloran::detail
