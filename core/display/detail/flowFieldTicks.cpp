#include "display/detail/flowFieldTicks.h"

#include "display/addArrowLines.h"
#include "guides/FlowField.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <limits>

namespace velloran::detail {

uint64_t flowTickStride(uint64_t pointCount) { return std::max<uint64_t>(1, pointCount / 1500); }

void addFlowFieldTicks(const FlowField& flow, const ScalpMesh& scalp, float lift, float tickLength,
                       DisplayGeometry& field) {
    const std::vector<Vec3f>& points = scalp.points();
    const uint64_t stride = flowTickStride(points.size());
    for (uint64_t i = 0; i < points.size(); i += stride) {
        const SurfacePoint s =
            scalp.closestPoint(points[i], std::numeric_limits<float>::infinity());
        if (s.location.face < 0)
            continue;
        const Vec3f n = normalized(s.normal);
        const Vec3f v = flow.sample(s.position, n);
        if (length(v) <= 0.5f)
            continue;
        addArrowLines(field, s.position, v, n, tickLength, true, lift);
    }
}

} // namespace velloran::detail
