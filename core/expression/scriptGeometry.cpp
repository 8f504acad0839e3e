/*
 * Samples a polyline by arc share and estimates its direction at a point, with fixed results for
 * inputs too short to interpolate.
 */
#include "expression/scriptGeometry.h"

#include <algorithm>

namespace velloran {

Vec3f pointAtArcShare(const Vec3f* points, const float* shares, std::uint64_t count, float s) {
    if (count == 0)
        return {};
    // Negated so that a NaN lands here: in the search below it would compare false with every
    // share and leave after at count, past the end.
    if (count == 1 || !(s > shares[0]))
        return points[0];
    if (s >= shares[count - 1])
        return points[count - 1];
    // The returns above keep after within 1 to count - 1. For shares {0, 0.25, 1} and s = 0.5,
    // after is 2 and f is 0.25 / 0.75, a third of the way along the last segment.
    const std::uint64_t after =
        static_cast<std::uint64_t>(std::upper_bound(shares, shares + count, s) - shares);
    const float before = shares[after - 1];
    const float width = shares[after] - before;
    const float f = width == 0.0f ? 0.0f : (s - before) / width;
    return points[after - 1] + (points[after] - points[after - 1]) * f;
}

Vec3f strandTangent(const Vec3f* points, std::uint64_t count, std::uint64_t k) {
    if (count <= 1)
        return {0.0f, 1.0f, 0.0f};
    Vec3f difference;
    if (k == 0)
        difference = points[1] - points[0];
    else if (k >= count - 1)
        difference = points[count - 1] - points[count - 2];
    else
        difference = points[k + 1] - points[k - 1];
    const float len = length(difference);
    return len == 0.0f ? Vec3f{0.0f, 1.0f, 0.0f} : difference / len;
}

} // namespace velloran
