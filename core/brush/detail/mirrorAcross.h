#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran::detail {

// The point across the plane where coordinate `axis` (0 to 2) equals `plane`; another axis
// leaves it where it is.
inline Vec3f mirrorAcross(Vec3f p, int32_t axis, float plane) {
    if (axis == 0)
        p.x = 2.0f * plane - p.x;
    else if (axis == 1)
        p.y = 2.0f * plane - p.y;
    else if (axis == 2)
        p.z = 2.0f * plane - p.z;
    return p;
}

} // namespace velloran::detail
