#pragma once

#include "strands/Vec3f.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace velloran::detail {

// v shortened to `limit` when it is longer.
inline Vec3f clampedLength(const Vec3f& v, float limit) {
    const float len = length(v);
    return len > limit ? v * (limit / len) : v;
}

// Adds each point's displacement to its position and, over dt, to its velocity, so the push
// persists as motion.
inline void applyDisplacements(const std::vector<Vec3f>& displacements, float dt,
                               std::vector<Vec3f>& positions, std::vector<Vec3f>& velocities) {
    for (std::size_t i = 0; i < displacements.size(); ++i) {
        positions[i] += displacements[i];
        velocities[i] += displacements[i] / dt;
    }
}

} // namespace velloran::detail
