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
    // The closest points first, then the flow, then the arrows: each loop keeps its own tables
    // in cache instead of evicting the others' every tick (a few per cent of the ticks' time).
    std::vector<Vec3f> positions, normals;
    positions.reserve(points.size() / stride + 1);
    normals.reserve(points.size() / stride + 1);
    for (uint64_t i = 0; i < points.size(); i += stride) {
        const SurfacePoint s =
            scalp.closestPoint(points[i], std::numeric_limits<float>::infinity());
        if (s.location.face < 0)
            continue;
        positions.push_back(s.position);
        normals.push_back(normalized(s.normal));
    }
    std::vector<Vec3f> flows(positions.size());
    flow.sample(positions.data(), normals.data(), positions.size(), flows.data());
    // A tick is a shaft of 2 points and a head of 3: 5 vertices and 3 lines.
    field.positions.reserve(field.positions.size() + 15 * positions.size());
    field.indices.reserve(field.indices.size() + 6 * positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k)
        if (length(flows[k]) > 0.5f)
            addArrowLines(field, positions[k], flows[k], normals[k], tickLength, true, lift);
}

} // namespace velloran::detail
