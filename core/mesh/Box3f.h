#pragma once

#include "strands/Vec3f.h"

#include <cfloat>
#include <limits>

namespace velloran {

// An axis-aligned box. Growth replaces a bound only by a strictly smaller (min) or strictly
// greater (max) value, so a NaN never enters a box.
struct Box3f {
    Vec3f min{FLT_MAX, FLT_MAX, FLT_MAX};
    Vec3f max{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    // Grows the box by a point.
    constexpr void extend(const Vec3f& p) {
        if (p.x < min.x)
            min.x = p.x;
        if (p.y < min.y)
            min.y = p.y;
        if (p.z < min.z)
            min.z = p.z;
        if (p.x > max.x)
            max.x = p.x;
        if (p.y > max.y)
            max.y = p.y;
        if (p.z > max.z)
            max.z = p.z;
    }

    // Grows the box by both corners of another box.
    constexpr void extend(const Box3f& b) {
        extend(b.min);
        extend(b.max);
    }

    // The box grown by m on every side.
    constexpr Box3f expanded(float m) const {
        return {{min.x - m, min.y - m, min.z - m}, {max.x + m, max.y + m, max.z + m}};
    }
};

// Squared distance from p to the box; 0 inside.
inline float boxDistanceSquared(const Box3f& box, const Vec3f& p) {
    const auto gap = [](float lo, float hi, float x) {
        float g = lo - x;
        if (x - hi > g)
            g = x - hi;
        return g > 0.0f ? g : 0.0f;
    };
    const float gx = gap(box.min.x, box.max.x, p.x);
    const float gy = gap(box.min.y, box.max.y, p.y);
    const float gz = gap(box.min.z, box.max.z, p.z);
    return gx * gx + gy * gy + gz * gz;
}

// Entry parameter of the ray origin + t * direction into the box within [0, tMax], or +inf when
// the ray misses it there. inverseDirection holds the reciprocals of the direction's components.
inline float rayBoxEntry(const Box3f& box, const Vec3f& origin, const Vec3f& inverseDirection,
                         float tMax) {
    float tNear = 0.0f;
    float tFar = tMax;
    // One slab per axis, x then y then z; written out because this is the inner step of every
    // ray query.
    const auto slab = [&](float lo, float hi, float o, float inv) {
        float t0 = (lo - o) * inv;
        float t1 = (hi - o) * inv;
        if (t0 > t1) {
            const float t = t0;
            t0 = t1;
            t1 = t;
        }
        if (t0 > tNear)
            tNear = t0;
        if (t1 < tFar)
            tFar = t1;
        return !(tNear > tFar);
    };
    if (slab(box.min.x, box.max.x, origin.x, inverseDirection.x) &&
        slab(box.min.y, box.max.y, origin.y, inverseDirection.y) &&
        slab(box.min.z, box.max.z, origin.z, inverseDirection.z))
        return tNear;
    return std::numeric_limits<float>::infinity();
}

} // namespace velloran
