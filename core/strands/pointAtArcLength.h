#pragma once

#include "strands/Vec3f.h"

#include <cstddef>

namespace velloran {

// A point along a polyline: segment k runs from point k - 1 to point k, the position lies at
// fraction f of it; k and f are 0 for a single point.
struct ArcLengthPoint {
    Vec3f position;
    Vec3f tangent{0.0f, 1.0f, 0.0f};
    std::size_t segment = 0;
    float fraction = 0.0f;
};

// The point at arc length `distance` from the first of `count` points (at least 1): distances
// below 0 (or NaN) give the first point, beyond the end the last. The tangent is the unit
// direction of the segment, (0, 1, 0) for a zero-length segment or a single point.
ArcLengthPoint pointAtArcLength(const Vec3f* points, std::size_t count, float distance);

} // namespace velloran
