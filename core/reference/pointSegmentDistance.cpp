/*
 * Projects the point onto the segment's line and clamps the position to the ends; a zero length
 * skips the division and keeps t at 0.
 */
#include "reference/pointSegmentDistance.h"

#include <algorithm>
#include <cmath>

namespace velloran {

float pointSegmentDistance(const PhotoPoint& p, const PhotoPoint& a, const PhotoPoint& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = 0.0f;
    if (lengthSquared > 0.0f)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0f, 1.0f);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

} // namespace velloran
