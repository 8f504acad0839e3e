/*
 * Walks the polyline segment by segment, using up the distance, then interpolates inside the
 * segment where it runs out.
 */
#include "strands/pointAtArcLength.h"

#include <algorithm>

namespace velloran {

ArcLengthPoint pointAtArcLength(const Vec3f* points, std::size_t count, float distance) {
    ArcLengthPoint result;
    if (count == 0)
        return result;
    if (count == 1) {
        result.position = points[0];
        return result;
    }
    float d = distance > 0.0f ? distance : 0.0f;
    std::size_t k = 1;
    float s = length(points[1] - points[0]);
    // The last segment is never left, so a distance past the end keeps d above s and the clamp
    // below gives fraction 1.
    while (d > s && k + 1 < count) {
        d -= s;
        ++k;
        s = length(points[k] - points[k - 1]);
    }
    const Vec3f segment = points[k] - points[k - 1];
    result.segment = k;
    result.fraction = s > 0.0f ? std::clamp(d / s, 0.0f, 1.0f) : 0.0f;
    result.position = points[k - 1] + result.fraction * segment;
    if (s > 0.0f)
        result.tangent = segment / s;
    return result;
}

} // namespace velloran
