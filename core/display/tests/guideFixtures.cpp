/*
 * Builds small guide hierarchies, grid scalps and flow sets with known contents, and reads display
 * geometry back for comparison. The hierarchy is assembled group by group and guide by guide
 * through the two append helpers. Flow pins and sinks are placed by world position: the nearest
 * scalp point supplies the stored surface location, so a scalp with triangles has to exist first.
 */
#include "guideFixtures.h"

#include "display/DisplayGeometry.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace velloran::test {

void appendGuide(GuideHierarchy& hierarchy, uint64_t id, uint32_t group, uint64_t parent,
                 std::vector<Vec3f> points) {
    // The hash is dropped before the guides change, and the index is rebuilt once the new guide is
    // in the vector, so both follow the stored data after each append.
    hierarchy.invalidateHash();
    HierarchyGuide guide;
    guide.id = id;
    guide.group = group;
    guide.parent = parent;
    guide.points = std::move(points);
    hierarchy.guides.push_back(std::move(guide));
    hierarchy.rebuildIndex();
}

// Does not rebuild the index, unlike appendGuide; threeLevelHierarchy therefore adds its groups
// before its guides.
void appendGroup(GuideHierarchy& hierarchy, uint32_t id, const char* name, uint32_t parent) {
    hierarchy.invalidateHash();
    GuideGroup group;
    group.id = id;
    group.name = name;
    group.parent = parent;
    hierarchy.groups.push_back(group);
}

std::shared_ptr<GuideHierarchy> threeLevelHierarchy() {
    auto h = std::make_shared<GuideHierarchy>();
    appendGroup(*h, 1, "Main", 0);
    appendGroup(*h, 2, "Child", 1);
    appendGroup(*h, 3, "Fine", 2);
    appendGuide(*h, 10, 1, 0, {{0.1f, 0, 0.1f}, {0.1f, 0.1f, 0.15f}, {0.1f, 0.2f, 0.25f}});
    appendGuide(*h, 20, 2, 10, {{0.2f, 0, 0.1f}, {0.25f, 0.1f, 0.1f}, {0.3f, 0.2f, 0.1f}});
    appendGuide(*h, 30, 3, 20, {{0.3f, 0, 0.3f}, {0.3f, 0.2f, 0.3f}});
    appendGuide(*h, 40, 3, 20, {{0.4f, 0, 0.3f}, {0.4f, 0.2f, 0.3f}});
    h->setAttribute(10, "len", 0.5f);
    h->setAttribute(20, "len", 2.0f);
    h->setAttribute(20, "freeze", 1.0f);
    h->setAttribute(30, "freeze", 0.2f);
    return h;
}

std::shared_ptr<const ScalpMesh> gridScalp(uint64_t pointCount, float spacing) {
    constexpr uint64_t columns = 50;
    std::vector<Vec3f> points(pointCount);
    for (uint64_t i = 0; i < pointCount; ++i)
        points[i] = {spacing * static_cast<float>(i % columns), 0.0f,
                     spacing * static_cast<float>(i / columns)};
    std::vector<ScalpMesh::Triangle> triangles;
    // Points of a partial last row belong to no triangle. With 500 points there are 10 full rows
    // and 9 * 49 * 2 = 882 triangles.
    const uint64_t fullRows = pointCount / columns;
    // Written as r + 1 < fullRows because fullRows - 1 would wrap around for a grid of fewer than
    // 50 points.
    for (uint64_t r = 0; r + 1 < fullRows; ++r) {
        for (uint64_t c = 0; c + 1 < columns; ++c) {
            const auto a = static_cast<int32_t>(r * columns + c);
            const auto down = static_cast<int32_t>(columns);
            // The order a, next row, next row and column gives a normal along +y; reversing it
            // would turn the scalp face down.
            triangles.push_back({a, a + down, a + down + 1});
            triangles.push_back({a, a + down + 1, a + 1});
        }
    }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

FlowPin pinAt(const ScalpMesh& scalp, const Vec3f& p, const Vec3f& direction, int32_t line,
              int32_t seq) {
    // The infinite search distance lets p lie any distance off the surface and still find its
    // nearest point.
    const SurfacePoint s = scalp.closestPoint(p, std::numeric_limits<float>::infinity());
    FlowPin pin = makeFlowPin(scalp, s.location, direction);
    pin.line = line;
    pin.seq = seq;
    return pin;
}

FlowSink sinkAt(const ScalpMesh& scalp, const Vec3f& p, float angleDegrees, float radius) {
    const SurfacePoint s = scalp.closestPoint(p, std::numeric_limits<float>::infinity());
    return {s.location, angleDegrees, radius};
}

FlowSet twoLinesThreeSinks(const ScalpMesh& scalp) {
    FlowSet flow;
    const Vec3f x{1, 0, 0};
    for (int32_t k = 0; k < 3; ++k)
        flow.pins.push_back(pinAt(scalp, {0.2f + 0.05f * static_cast<float>(k), 0, 0.6f}, x, 0, k));
    for (int32_t k = 0; k < 2; ++k)
        flow.pins.push_back(pinAt(scalp, {0.2f + 0.05f * static_cast<float>(k), 0, 1.0f}, x, 1, k));
    flow.sinks.push_back(sinkAt(scalp, {0.25f, 0, 0.3f}, 0.0f, 0.1f));
    flow.sinks.push_back(sinkAt(scalp, {0.7f, 0, 0.3f}, 180.0f, 0.1f));
    flow.sinks.push_back(sinkAt(scalp, {0.5f, 0, 0.8f}, 70.0f, 0.1f));
    return flow;
}

// Index pairs are read as (from, to): a vertex that is no pair's second index begins a new span.
// Pairs 0-1, 1-2, 3-4 give the spans {0, 3} and {3, 2}. This needs the vertices of a line to be
// consecutive and vertex 0 to begin one, since the count goes to the last span pushed. A vertex in
// no pair becomes a span of one.
std::vector<PolylineSpan> polylineSpans(const DisplayGeometry& geometry) {
    std::set<uint64_t> continued;
    for (std::size_t k = 1; k < geometry.indices.size(); k += 2)
        continued.insert(geometry.indices[k]);
    std::vector<PolylineSpan> spans;
    for (uint64_t v = 0; v < geometry.vertexCount(); ++v) {
        if (continued.count(v) == 0)
            spans.push_back({v, 0});
        ++spans.back().count;
    }
    return spans;
}

void expectNear(const Vec3f& got, const Vec3f& want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

Vec3f positionOf(const DisplayGeometry& geometry, uint64_t i) {
    const float* p = geometry.positions.data() + 3 * i;
    return {p[0], p[1], p[2]};
}

Vec3f normalOf(const DisplayGeometry& geometry, uint64_t i) {
    const float* p = geometry.normals.data() + 3 * i;
    return {p[0], p[1], p[2]};
}

Vec3f colorOf(const DisplayGeometry& geometry, uint64_t i) {
    // Colours take four floats per vertex against three for positions and normals; the fourth is
    // left out of the result.
    const float* p = geometry.colors.data() + 4 * i;
    return {p[0], p[1], p[2]};
}

} // namespace velloran::test
