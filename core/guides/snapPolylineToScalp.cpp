/*
 * Attaches a polyline to the scalp by its first point, and judges from the distances of both ends
 * whether it runs from tip to root. The two functions work independently.
 */
#include "guides/snapPolylineToScalp.h"

#include "mesh/ScalpMesh.h"
#include "mesh/noDistanceLimit.h"
#include "strands/Polyline.h"

#include <limits>

namespace velloran {

namespace {

float distanceToScalp(const Vec3f& p, const ScalpMesh& scalp) {
    return length(p - scalp.closestPoint(p, kNoDistanceLimit).position);
}

} // namespace

bool rootIsAtEnd(const std::vector<Vec3f>& points, const ScalpMesh& scalp) {
    if (points.size() < 2 || scalp.triangles().empty())
        return false;
    const float first = distanceToScalp(points.front(), scalp);
    const float last = distanceToScalp(points.back(), scalp);
    // The margin leaves near ties alone: at length 10, distances of 1.0 first and 0.9 last give
    // 0.2 + 0.9, not below 1.0, so false.
    return 0.02f * polylineLength(points.data(), points.size()) + last < first;
}

StrandRoot snapPolylineToScalp(std::vector<Vec3f>& points, const ScalpMesh& scalp) {
    if (points.empty())
        return {};
    const SurfacePoint closest = scalp.closestPoint(points.front(), kNoDistanceLimit);
    // Without a scalp point the shift would move the root onto the origin.
    if (closest.location.face < 0)
        return {};
    const Vec3f shift = closest.position - points.front();
    for (Vec3f& p : points)
        p += shift;
    return closest.location;
}

} // namespace velloran
