/*
 * Feeds placements and a prototype table to instanceMarkersAndMeshes and checks how they are
 * divided between two geometries. A placement whose prototype can be drawn adds a transformed copy
 * to the meshes; one without a usable prototype, or whose copy would pass a budget, adds a line
 * pyramid to the markers. Exact vertex and index values are compared for small inputs, and counts
 * alone for the large budget cases.
 */
#include "display/instanceMarkersAndMeshes.h"

#include "display/DisplayGeometry.h"
#include "guideFixtures.h"
#include "meshLayerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using test::normalOf;
using test::positionOf;

// The axes are stored as given, neither normalised nor made perpendicular, so their lengths act as
// scales and a zero axis flattens the instance.
InstancePlacement placementAt(int32_t prototype, const Vec3f& x, const Vec3f& y, const Vec3f& z,
                              const Vec3f& t) {
    InstancePlacement p;
    p.prototype = prototype;
    p.xAxis = x;
    p.yAxis = y;
    p.zAxis = z;
    p.position = t;
    return p;
}

TEST(instanceMarkersAndMeshes, MarkersArePyramidsOnTheOrigin) {
    const InstancePrototype empty = test::prototypeOf(0, 3);
    // Outside the table, a missing entry, a prototype without triangles.
    const std::vector<InstancePlacement> placements{
        placementAt(5, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}, {1, 2, 3}),
        placementAt(0, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}, {0, 0, 0}),
        placementAt(1, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}, {0, 0, 0}),
        placementAt(-1, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}, {0, 0, 0})};
    DisplayGeometry markers, meshes;
    instanceMarkersAndMeshes(markers, meshes, placements, {nullptr, &empty});
    EXPECT_TRUE(meshes.isEmpty());
    // The kind flags are expected even on a geometry that received nothing.
    EXPECT_TRUE(meshes.triangles);
    EXPECT_TRUE(meshes.surface);
    EXPECT_FALSE(markers.triangles);
    ASSERT_EQ(markers.vertexCount(), 24u);
    ASSERT_EQ(markers.indices.size(), 96u);
    // right, left, apex, base, front, back
    const Vec3f corners[] = {{2, 2, 3}, {0, 2, 3}, {1, 6, 3}, {1, 2, 3}, {1, 2, 6}, {1, 2, 0}};
    for (uint64_t k = 0; k < 6; ++k)
        EXPECT_EQ(positionOf(markers, k), corners[k]) << k;
    // Twelve segments: the apex to the four side corners, the base point to the same four, then
    // the ring around them.
    const std::vector<uint32_t> segments{2, 0, 2, 4, 2, 1, 2, 5, 3, 0, 3, 4,
                                         3, 1, 3, 5, 0, 4, 4, 1, 1, 5, 5, 0};
    // Marker m owns the vertices from 6 * m and the indices from 24 * m, so its pairs are the
    // first marker's shifted by 6 * m.
    for (uint64_t m = 0; m < 4; ++m)
        for (uint64_t k = 0; k < 24; ++k)
            EXPECT_EQ(markers.indices[24 * m + k], segments[k] + 6 * m) << m << " " << k;
}

TEST(instanceMarkersAndMeshes, MeshesMoveTheirPrototypeIntoThePlacementFrame) {
    InstancePrototype proto = test::prototypeOf(2, 4);
    proto.normals = {{1, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<InstancePlacement> placements{
        placementAt(1, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {9, 9, 9}), // a marker between meshes
        placementAt(0, {2, 0, 0}, {0, 4, 0}, {0, 0, 1}, {1, 2, 3}),
        placementAt(0, {0, 0, 0}, {0, 4, 0}, {0, 0, 1}, {0, 0, 0})};
    // The leading marker must take no room in the meshes: the second placement fills vertices 0 to
    // 3 and the third 4 to 7.
    DisplayGeometry markers, meshes;
    instanceMarkersAndMeshes(markers, meshes, placements, {&proto, nullptr});
    EXPECT_EQ(markers.vertexCount(), 6u);
    ASSERT_EQ(meshes.vertexCount(), 8u);
    ASSERT_EQ(meshes.normals.size(), 24u);
    for (uint64_t k = 0; k < 4; ++k) {
        const Vec3f& p = proto.positions[k];
        // Point 1 of the prototype is (1, 0.5, 1) and lands on (3, 4, 4). These sums are exact in
        // float, so equality can be asked for.
        EXPECT_EQ(positionOf(meshes, k), (Vec3f{1 + 2 * p.x, 2 + 4 * p.y, 3 + p.z})) << k;
        EXPECT_EQ(positionOf(meshes, 4 + k), (Vec3f{0, 4 * p.y, p.z})) << k;
    }
    // Normals by the inverse transpose: (1, 1, 0) through axes 2 and 4 long is (1/2, 1/4, 0).
    test::expectNear(normalOf(meshes, 0), normalized({0.5f, 0.25f, 0.0f}));
    test::expectNear(normalOf(meshes, 2), {1, 0, 0});
    // With a zero-length x axis, the x normal comes out (0, 0, 0) and becomes (0, 1, 0).
    EXPECT_EQ(normalOf(meshes, 6), (Vec3f{0, 1, 0}));
    // The same (1, 1, 0) normal with the zero x axis keeps its y part alone.
    test::expectNear(normalOf(meshes, 4), {0, 1, 0});
    EXPECT_EQ(meshes.indices, (std::vector<uint32_t>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}));
}

TEST(instanceMarkersAndMeshes, OnlyWholeTrianglesAreCopied) {
    InstancePrototype ragged = test::prototypeOf(1, 4);
    // Four indices make one triangle and a leftover that is dropped. The four points are still
    // copied whole, which is why the second copy's triangle starts at 4.
    ragged.indices.push_back(3);
    DisplayGeometry markers, meshes;
    instanceMarkersAndMeshes(markers, meshes, test::placementsOf(2, 0), {&ragged});
    EXPECT_EQ(meshes.indices, (std::vector<uint32_t>{0, 1, 2, 4, 5, 6}));
}

TEST(instanceMarkersAndMeshes, BudgetsTurnTheRestIntoMarkers) {
    struct Case {
        const char* name;
        std::vector<std::array<uint64_t, 2>> prototypes; // triangles, points
        std::vector<int32_t> placed;                     // prototype per placement
        uint64_t meshTriangles;
        uint64_t meshVertices;
        uint64_t markers;
    };
    std::vector<int32_t> hundred(100, 0);
    std::vector<int32_t> many(250000, 1);
    // A copy that does not fit is skipped without ending the scan: after 1.5M triangles the 1M
    // mesh becomes a marker, yet the 400,000 one still fits and gives 1.9M. Reaching a budget
    // exactly is allowed, so 60 copies of 100,000 points fill 6M vertices and the other 40 turn
    // into markers. In the last case index 1 lies outside the one-entry table, so the output is
    // markers alone, and placements after the first 200,000 give nothing.
    const Case cases[] = {
        {"the second would pass 2M triangles",
         {{1500000, 3}, {1000000, 3}, {400000, 3}},
         {0, 1, 2},
         1900000,
         6,
         1},
        {"exactly 2M triangles", {{1500000, 3}, {500000, 3}, {1, 3}}, {0, 1, 2}, 2000000, 6, 1},
        {"past 6M vertices", {{1, 100000}}, hundred, 60, 6000000, 40},
        {"past 200,000 placements", {{1, 3}}, many, 0, 0, 200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<InstancePrototype> prototypes;
        for (const auto& [triangles, points] : c.prototypes)
            prototypes.push_back(test::prototypeOf(triangles, points));
        // Pointers are taken after the prototype vector is complete, because a push_back that
        // reallocates would leave earlier ones dangling.
        std::vector<const InstancePrototype*> table;
        for (const InstancePrototype& p : prototypes)
            table.push_back(&p);
        std::vector<InstancePlacement> placements(c.placed.size());
        for (std::size_t i = 0; i < c.placed.size(); ++i)
            placements[i].prototype = c.placed[i];
        DisplayGeometry markers, meshes;
        instanceMarkersAndMeshes(markers, meshes, placements, table);
        EXPECT_EQ(meshes.indices.size(), 3 * c.meshTriangles);
        EXPECT_EQ(meshes.vertexCount(), c.meshVertices);
        EXPECT_EQ(markers.vertexCount(), 6 * c.markers);
        EXPECT_EQ(markers.indices.size(), 24 * c.markers);
        EXPECT_LE(meshes.vertexCount(), instanceVertexBudget);
    }
}

} // namespace
} // namespace velloran
