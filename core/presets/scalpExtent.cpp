/*
 * Measures a scalp by its axis-aligned bounding box, in one pass over the points.
 */
#include "presets/scalpExtent.h"

#include "mesh/ScalpMesh.h"

#include <algorithm>

namespace velloran {

std::optional<double> scalpExtent(const ScalpMesh& scalp) {
    const std::vector<Vec3f>& points = scalp.points();
    if (points.empty())
        return std::nullopt;
    // Starting from a real point keeps the origin out of the box when the scalp lies away from it.
    Vec3f low = points.front();
    Vec3f high = points.front();
    for (const Vec3f& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    float extent = high.x - low.x;
    if (high.y - low.y > extent)
        extent = high.y - low.y;
    if (high.z - low.z > extent)
        extent = high.z - low.z;
    // The negated test also catches a NaN extent, which a plain "<= 0" would let through.
    if (!(extent > 0.0f))
        return std::nullopt;
    return static_cast<double>(extent);
}

} // namespace velloran
