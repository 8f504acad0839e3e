/*
 * Assigns a colour to its nearest region colour, then checks that it is close enough to that
 * colour or to a blend of it with another.
 */
#include "operators/interpolate/regionOfColour.h"

#include <algorithm>
#include <cmath>

namespace velloran {

float squaredDistanceToSegment(const Vec3f& colour, const Vec3f& a, const Vec3f& b) {
    const Vec3f ab = b - a;
    const Vec3f ac = colour - a;
    // The floor prevents 0 / 0 when a and b coincide; t is then 0 and the result is the distance
    // to a.
    const float length2 = std::max(lengthSquared(ab), 1e-12f);
    const float t = std::clamp(dot(ab, ac) / length2, 0.0f, 1.0f);
    return lengthSquared(ac - ab * t);
}

int32_t regionOfColour(std::span<const Vec3f> regionColours, const Vec3f& colour) {
    if (regionColours.empty() || std::isnan(colour.x))
        return -1;
    std::size_t nearest = 0;
    float nearest2 = 0.0f;
    for (std::size_t i = 0; i < regionColours.size(); ++i) {
        const float d2 = lengthSquared(colour - regionColours[i]);
        if (i == 0 || d2 < nearest2) {
            nearest = i;
            nearest2 = d2;
        }
    }
    if (nearest2 <= regionColourTolerance2)
        return int32_t(nearest);
    // With regions at (0, 0, 0) and (1, 0, 0), the colour (0.4, 0, 0) is too far from both but
    // lies on their segment, so it joins the first.
    for (std::size_t i = 0; i < regionColours.size(); ++i)
        if (i != nearest && squaredDistanceToSegment(colour, regionColours[nearest],
                                                     regionColours[i]) <= regionColourTolerance2)
            return int32_t(nearest);
    return -1;
}

} // namespace velloran
