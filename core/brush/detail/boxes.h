#pragma once

#include "strands/Vec3f.h"

#include <algorithm>
#include <limits>

namespace velloran::detail {

// The box no reach test accepts: every min at the largest float, every max at its negative.
inline void emptyBox(Vec3f& lo, Vec3f& hi) {
    const float big = std::numeric_limits<float>::max();
    lo = {big, big, big};
    hi = {-big, -big, -big};
}

// [lo, hi] grown to hold [a, b].
inline void growBox(Vec3f& lo, Vec3f& hi, const Vec3f& a, const Vec3f& b) {
    lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
    hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
}

} // namespace velloran::detail
