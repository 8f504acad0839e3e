#pragma once

#include "strands/Vec3f.h"

namespace velloran::detail {

// Stores x, y, z at dst[0..2]: one vertex of a flat 3-float display array.
inline void putVec(float* dst, const Vec3f& v) {
    dst[0] = v.x;
    dst[1] = v.y;
    dst[2] = v.z;
}

} // namespace velloran::detail
