/*
 * Resolves marker sides to surface positions on their scalps and rejects marker lists in which two
 * points nearly coincide. A side's location wins when its face index exists on the scalp, and the
 * stored point counts otherwise. Resolving brings the two into agreement on a copy, so the
 * caller's pairs stay as they were.
 */
#include "mesh/MarkerPair.h"

#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace velloran {
namespace {

// Only the face index is tested; u and v are not looked at.
bool validFor(const StrandRoot& location, const ScalpMesh& scalp) {
    return location.face >= 0 && static_cast<std::size_t>(location.face) < scalp.triangles().size();
}

MarkerSide resolvedSide(MarkerSide side, const ScalpMesh& scalp) {
    if (!validFor(side.location, scalp))
        side.location =
            scalp.closestPoint(side.point, std::numeric_limits<float>::infinity()).location;
    // Tested again because the search can still end without a face; the side then keeps its stored
    // point.
    if (validFor(side.location, scalp))
        side.point = scalp.positionAt(side.location);
    return side;
}

} // namespace

Vec3f markerSidePoint(const MarkerSide& side, const ScalpMesh& scalp) {
    return validFor(side.location, scalp) ? scalp.positionAt(side.location) : side.point;
}

std::vector<MarkerPair> markerPointPairs(const std::vector<MarkerPair>& pairs,
                                         const ScalpMesh& oldScalp, const ScalpMesh& newScalp) {
    std::vector<MarkerPair> resolved;
    resolved.reserve(pairs.size());
    for (const MarkerPair& pair : pairs)
        resolved.push_back(
            {resolvedSide(pair.oldSide, oldScalp), resolvedSide(pair.newSide, newScalp)});
    return resolved;
}

void checkMarkers(std::span<const Vec3f> points, const std::string& side) {
    float extent = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t k = i + 1; k < points.size(); ++k)
            extent = std::max(extent, length(points[i] - points[k]));
    // The tolerance scales with the largest pairwise distance: markers spread over 200 units clash
    // within 0.02. If all points coincide it is 0, and the <= below still catches them.
    const float tolerance = extent * 1e-4f;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t k = i + 1; k < points.size(); ++k)
            if (length(points[i] - points[k]) <= tolerance)
                throw std::invalid_argument("markers " + std::to_string(i + 1) + " and " +
                                            std::to_string(k + 1) + " are at one point of the " +
                                            side + " scalp: move or remove one");
}

} // namespace velloran
