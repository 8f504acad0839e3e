#include "operators/interpolate/regionOfColour.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

float squaredLength(const Vec3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

} // namespace

float squaredDistanceToSegment(const Vec3f& colour, const Vec3f& a, const Vec3f& b) {
    const Vec3f ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vec3f ac{colour.x - a.x, colour.y - a.y, colour.z - a.z};
    const float length2 = std::max(squaredLength(ab), 1e-12f);
    const float t = std::clamp((ab.x * ac.x + ab.y * ac.y + ab.z * ac.z) / length2, 0.0f, 1.0f);
    const Vec3f off{ac.x - ab.x * t, ac.y - ab.y * t, ac.z - ab.z * t};
    return squaredLength(off);
}

int32_t regionOfColour(std::span<const Vec3f> regionColours, const Vec3f& colour) {
    if (regionColours.empty() || std::isnan(colour.x))
        return -1;
    std::size_t nearest = 0;
    float nearest2 = 0.0f;
    for (std::size_t i = 0; i < regionColours.size(); ++i) {
        const Vec3f& c = regionColours[i];
        const float d2 = squaredLength({colour.x - c.x, colour.y - c.y, colour.z - c.z});
        if (i == 0 || d2 < nearest2) {
            nearest = i;
            nearest2 = d2;
        }
    }
    if (nearest2 <= regionColourTolerance2)
        return int32_t(nearest);
    for (std::size_t i = 0; i < regionColours.size(); ++i)
        if (i != nearest && squaredDistanceToSegment(colour, regionColours[nearest],
                                                     regionColours[i]) <= regionColourTolerance2)
            return int32_t(nearest);
    return -1;
}

} // namespace velloran
