/*
 * Measures a guide's polyline for the brushes: the strength at each point, the length of each
 * segment and the direction in which the root stands.
 */
#include "brush/guideGeometry.h"

#include "brush/BrushToolSettings.h"
#include "guides/HierarchyGuide.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"

namespace velloran {

std::vector<float> strengthProfileAlong(const std::vector<Vec3f>& points,
                                        const BrushParams& brush) {
    const Ramp* profile = brush.strengthProfile.get();
    if (!profile || profile->keys.empty() || points.size() < 2)
        return {};
    const float total = polylineLength(points.data(), points.size());
    std::vector<float> values(points.size());
    float along = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            along += length(points[i] - points[i - 1]);
        // Segments of length 1 and 3 give the shares 0, 0.25 and 1; three coinciding points give
        // 0, 0.5 and 1 by index. The size check above keeps the divisor from being 0.
        const float share = total > 0.0f
                                ? along / total
                                : static_cast<float>(i) / static_cast<float>(points.size() - 1);
        values[i] = profile->evaluate(share);
    }
    return values;
}

std::vector<float> segmentLengths(const std::vector<Vec3f>& points) {
    std::vector<float> lengths(points.size(), 0.0f);
    // Writing starts at entry 1, so entry 0 stays 0 and entry i is the segment from point i - 1 to
    // point i.
    if (points.size() >= 2)
        velloran::segmentLengths(points.data(), points.size(), lengths.data() + 1);
    return lengths;
}

Vec3f guideRootNormal(const HierarchyGuide& guide, const ScalpMesh* scalp) {
    // The face is checked against this mesh, so a root with a negative or too large face falls
    // back to the points.
    if (scalp && guide.root.face >= 0 &&
        static_cast<std::size_t>(guide.root.face) < scalp->triangles().size())
        return scalp->normalAt(guide.root);
    return normalized(guide.points[1] - guide.points[0]);
}

} // namespace velloran
