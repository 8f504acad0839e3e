/*
 * Both functions derive a unit direction from a guide's points, one to orient frames around the
 * surface normal and one along the first segment.
 */
#include "guides/orientFrameUp.h"

namespace velloran {

Vec3f orientFrameUp(const std::vector<Vec3f>& points, const Vec3f& normal, const Vec3f& fallback) {
    if (points.size() < 2)
        return fallback;
    const Vec3f n = normalized(normal);
    if (n == Vec3f{})
        return fallback;
    for (const Vec3f& end : {points.back(), points[1]}) {
        const Vec3f d = end - points.front();
        const Vec3f across = d - n * dot(d, n);
        const float len = length(across);
        // The relative test drops a direction almost parallel to the normal, and the absolute one
        // a closed guide whose last point equals its first, so the second point gets its turn.
        if (len > 0.001f * length(d) && len > 1e-12f)
            return normalized(cross(n, across));
    }
    return fallback;
}

Vec3f rootDirection(const std::vector<Vec3f>& points) {
    if (points.size() < 2)
        return {0.0f, 1.0f, 0.0f};
    return normalized(points[1] - points[0]);
}

} // namespace velloran
