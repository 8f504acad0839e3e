#include "display/detail/flowFieldTicks.h"

#include "display/DisplayGeometry.h"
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
    std::vector<uint32_t> drawn;
    drawn.reserve(flows.size());
    for (std::size_t k = 0; k < flows.size(); ++k)
        if (length(flows[k]) > 0.5f)
            drawn.push_back(static_cast<uint32_t>(k));
    // A tick is a shaft of 2 points and a head of 3: 5 vertices and 3 lines, written into arrays
    // sized once (two polylines a tick, each growing both arrays, took half the drawing's time).
    const std::size_t firstFloat = field.positions.size();
    const std::size_t firstIndex = field.indices.size();
    field.positions.resize(firstFloat + 15 * drawn.size());
    field.indices.resize(firstIndex + 6 * drawn.size());
    float* out = field.positions.data() + firstFloat;
    uint32_t* pair = field.indices.data() + firstIndex;
    auto vertex = static_cast<uint32_t>(firstFloat / 3);
    for (const uint32_t k : drawn) {
        Vec3f points[5];
        arrowPoints(positions[k], flows[k], normals[k], tickLength, lift, points);
        for (const Vec3f& p : points) {
            *out++ = p.x;
            *out++ = p.y;
            *out++ = p.z;
        }
        for (const uint32_t from : {0u, 2u, 3u}) {
            *pair++ = vertex + from;
            *pair++ = vertex + from + 1;
        }
        vertex += 5;
    }
}

} // namespace velloran::detail
