/*
 * Checks on small meshes how points are welded, triangles linked over edges and split into
 * islands, and how radius queries and shared lookups behave. In the expected adjacency, entry k
 * belongs to the edge from corner k to the next corner, and -1 means no neighbour.
 */
#include "images/SurfaceTopology.h"

#include "mesh/ScalpMesh.h"
#include "mesh/SurfaceFront.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Triangles = std::vector<ScalpMesh::Triangle>;

TEST(weldVertices, WeldsWithinTheToleranceOnly) {
    // The box diagonal is 1, so the tolerance is 1e-6.
    const std::vector<Vec3f> points{{0, 0, 0}, {1, 0, 0}, {0.5e-6f, 0, 0}, {1 + 2e-6f, 0, 0}};
    // Each entry is the index a point is welded to: point 2 lies 0.5e-6 from point 0 and joins it,
    // while point 3 lies 2e-6 from point 1 and keeps its own index.
    EXPECT_EQ(weldVertices(points), (std::vector<int32_t>{0, 1, 0, 3}));
    EXPECT_TRUE(weldVertices({}).empty());
}

TEST(weldVertices, IsNotTransitive) {
    const float eps = 1e-6f * 10.0f; // diagonal 10 from the far point
    const std::vector<Vec3f> points{{0, 0, 0}, {0.9f * eps, 0, 0}, {1.8f * eps, 0, 0}, {10, 0, 0}};
    // Point 2 is within 0.9 eps of point 1, but point 1 already stands for point 0, which is 1.8
    // eps away, so point 2 stays separate.
    EXPECT_EQ(weldVertices(points), (std::vector<int32_t>{0, 0, 2, 3}));
}

// Two triangles over the unit square sharing the diagonal through separate points.
ScalpMesh splitSquare(bool sameUvs) {
    ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                   Triangles{{0, 1, 2}, {3, 4, 5}});
    const float shift = sameUvs ? 0.0f : 0.5f;
    mesh.setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {shift, 0}, {1 + shift, 1}, {shift, 1}});
    return mesh;
}

TEST(SurfaceTopology, LinksSeamDuplicatesAndSplitsIslandsByUv) {
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "equal UVs" : "different UVs");
        const auto topology = SurfaceTopology::build(splitSquare(same));
        EXPECT_EQ(topology->adjacency[0], (std::array<int32_t, 3>{-1, -1, 1}));
        EXPECT_EQ(topology->adjacency[1], (std::array<int32_t, 3>{0, -1, -1}));
        // Links follow positions and islands follow UVs: shifting the second triangle's UVs by 0.5
        // keeps the link and separates the islands.
        EXPECT_EQ(topology->islands[0] == topology->islands[1], same);
    }
}

TEST(SurfaceTopology, AnEdgeOfThreeTrianglesLinksTheLowestTwo) {
    ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
                   Triangles{{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
    const auto topology = SurfaceTopology::build(mesh);
    // All three triangles have the edge between points 0 and 1 as their edge 0; triangles 0 and 1
    // take the link and triangle 2 gets none.
    EXPECT_EQ(topology->adjacency[0][0], 1);
    EXPECT_EQ(topology->adjacency[1][0], 0);
    EXPECT_EQ(topology->adjacency[2][0], -1);
    EXPECT_EQ(topology->islands, (std::vector<int32_t>{0, 0, 0})) << "no UVs: island 0";
}

TEST(SurfaceTopology, TrianglesWithinStayInsideTheRadius) {
    const auto grid = testkit::gridScalp(4, 1); // 8 triangles along x
    const auto topology = sharedSurfaceTopology(*grid);
    std::vector<uint8_t> flags;
    // Radius 0 at a shared corner: the start and the neighbour touching the centre.
    const std::vector<int32_t> touching = topology->trianglesWithin(0, {0.25f, 0, 0}, 0, flags);
    // The order follows the links: triangle 0 meets 3 across the edge at x = 0.25, and 3 meets 2
    // across the diagonal of their cell.
    EXPECT_EQ(touching, (std::vector<int32_t>{0, 3, 2}));
    EXPECT_EQ(flags[2], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_TRUE(topology->trianglesWithin(-1, {0, 0, 0}, 1, flags).empty());
    EXPECT_TRUE(topology->trianglesWithin(8, {0, 0, 0}, 1, flags).empty());
    // The mark left at triangle 2 by the first query is gone, so a query with a start out of range
    // also resets the flags.
    EXPECT_EQ(flags, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(topology->trianglesWithin(0, {0, 0, 0}, 10, flags).size(), 8u);
}

TEST(SurfaceTopology, IsSharedBySurfaceKey) {
    const auto a = testkit::gridScalp(2, 2);
    const auto b = testkit::gridScalp(2, 2);
    const auto other = testkit::gridScalp(3, 2);
    const auto shared = sharedSurfaceTopology(*a);
    // The two grids are separate objects with equal content, so the lookup must go by content and
    // not by address.
    EXPECT_EQ(sharedSurfaceTopology(*b), shared);
    EXPECT_NE(sharedSurfaceTopology(*other), shared);
    // The 2 x 2 grid has 9 points and 8 triangles: 12 x 25 + 4 x 17 = 368 bytes.
    EXPECT_EQ(shared->byteSize(), 12u * (9 + 8 + 8) + 4u * (9 + 8));
}

TEST(pointTriangleDistanceSquared, DegenerateTrianglesGiveTheirNearestCorner) {
    const Vec3f a{1, 1, 1};
    EXPECT_FLOAT_EQ(pointTriangleDistanceSquared({1, 1, 3}, a, a, a), 4.0f);
    // Two equal corners: the zero-length edge's parameter is 0, so the corner, never NaN.
    EXPECT_FLOAT_EQ(pointTriangleDistanceSquared({0.5f, -1, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}),
                    1.25f);
    EXPECT_FLOAT_EQ(
        pointTriangleDistanceSquared({0.25f, 0.25f, 2}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 4.0f);
}

} // namespace
} // namespace velloran
