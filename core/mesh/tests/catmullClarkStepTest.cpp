/*
 * Refines small cages by one subdivision step and compares the points with the Catmull-Clark
 * formulas written out by hand. The checks depend on one result layout: the old vertices first,
 * then a point per edge in the topology's edge order, then a point per face. The cages are an open
 * quad, a closed cube, a strip of two quads and three triangles around one edge, which bring in
 * the corner, smooth, boundary and non-manifold rules.
 */
#include "mesh/catmullClarkStep.h"

#include "expectNear.h"
#include "mesh/tests/cageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace velloran {
namespace {

using testkit::expectNear;
using testkit::polygonsOf;

// Mean of the face's corners. The sum relies on a default Vec3f being zero, and an empty face
// would divide by zero.
Vec3f centre(const std::vector<Vec3f>& P, const std::vector<int32_t>& face) {
    Vec3f s;
    for (const int32_t v : face)
        s += P[v];
    return s / static_cast<float>(face.size());
}

TEST(CatmullClarkStep, OpenQuadKeepsCornersAndTakesMidpointsAndMean) {
    const std::vector<Vec3f> P = {{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {0, 1, 0}};
    const LevelTopology topo = LevelTopology::build(polygonsOf({{0, 1, 2, 3}}), 4);
    const std::vector<Vec3f> R = catmullClarkStep(topo, P);
    // 4 vertices + 4 edges + 1 face, so edge points start at index 4 and the face point is at 8.
    ASSERT_EQ(R.size(), 9u);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(R[v], P[v]) << v;
    for (int e = 0; e < topo.edgeCount; ++e)
        expectNear(R[4 + e], (P[topo.edgeVertices[2 * e]] + P[topo.edgeVertices[2 * e + 1]]) * 0.5f,
                   1e-6f, "edge midpoint");
    expectNear(R[8], centre(P, {0, 1, 2, 3}), 1e-6f, "centre");

    const std::vector<std::array<float, 2>> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The same topology refines two-float values, so UVs must follow the same layout and rules as
    // positions.
    const std::vector<std::array<float, 2>> ruv = catmullClarkStep(topo, uv);
    ASSERT_EQ(ruv.size(), 9u);
    EXPECT_FLOAT_EQ(ruv[8][0], 0.5f);
    EXPECT_FLOAT_EQ(ruv[8][1], 0.5f);
    EXPECT_EQ(ruv[2], uv[2]);
}

TEST(CatmullClarkStep, ClosedCubeFollowsTheSmoothRules) {
    std::vector<Vec3f> P;
    for (int i = 0; i < 8; ++i)
        P.push_back({static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1),
                     static_cast<float>((i >> 2) & 1)});
    const std::vector<std::vector<int32_t>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const LevelTopology topo = LevelTopology::build(polygonsOf(faces), 8);
    ASSERT_EQ(topo.edgeCount, 12);
    const std::vector<Vec3f> R = catmullClarkStep(topo, P);
    ASSERT_EQ(R.size(), 26u);

    for (int v = 0; v < 8; ++v) {
        Vec3f neighbours, faceCentres;
        int n = 0, m = 0;
        // Vertex ids hold x, y and z in bits 0, 1 and 2, so two ids that differ in one bit share a
        // cube edge: vertex 0 has neighbours 1, 2 and 4.
        for (int u = 0; u < 8; ++u)
            if (std::popcount(static_cast<unsigned>(u ^ v)) == 1) {
                neighbours += P[u];
                ++n;
            }
        for (const auto& f : faces)
            if (std::find(f.begin(), f.end(), v) != f.end()) {
                faceCentres += centre(P, f);
                ++m;
            }
        ASSERT_EQ(n, 3);
        ASSERT_EQ(m, 3);
        // The smooth rule (F + 2E + (n - 3)P) / n, with F the mean face centre and E the mean edge
        // midpoint, becomes this for n = 3, since 2E is P plus the mean neighbour. Corner 0 moves
        // to (2/9, 2/9, 2/9).
        expectNear(R[v], (neighbours / 3.0f + faceCentres / 3.0f + P[v]) / 3.0f, 1e-6f, "corner");
    }
    for (int e = 0; e < 12; ++e) {
        const int32_t a = topo.edgeVertices[2 * e], b = topo.edgeVertices[2 * e + 1];
        Vec3f expected = P[a] + P[b];
        for (const auto& f : faces)
            if (std::find(f.begin(), f.end(), a) != f.end() &&
                std::find(f.begin(), f.end(), b) != f.end())
                expected += centre(P, f);
        // Mean of the two ends and the two adjacent face centres. Edge (0, 1) sums to (2, 0.5,
        // 0.5) and gives (0.5, 0.125, 0.125).
        expectNear(R[8 + e], expected * 0.25f, 1e-6f, "edge point");
    }
}

TEST(CatmullClarkStep, BoundaryAndNonManifoldRules) {
    // Two quads side by side: vertex 1 lies inside the bottom boundary.
    const std::vector<Vec3f> P = {{0, 0, 0}, {1, 0, 0.5f}, {2, 0, 0},
                                  {0, 1, 0}, {1, 1, 0},    {2, 1, 0}};
    const LevelTopology strip = LevelTopology::build(polygonsOf({{0, 1, 4, 3}, {1, 2, 5, 4}}), 6);
    const std::vector<Vec3f> R = catmullClarkStep(strip, P);
    EXPECT_EQ(strip.vertexKind[1], VertexKind::Boundary);
    // Vertex 4, across the inner edge, has no weight here; it would pull y away from 0. The z
    // result is 6 * 0.5 / 8 = 0.375.
    expectNear(R[1], (P[0] + P[2] + P[1] * 6.0f) * 0.125f, 1e-6f, "boundary vertex");

    // An edge shared by three triangles takes its midpoint.
    const std::vector<Vec3f> Q = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    const LevelTopology fin =
        LevelTopology::build(polygonsOf({{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}), 5);
    const std::vector<Vec3f> S = catmullClarkStep(fin, Q);
    // Ids are distinct and not negative, so a sum of 1 can only be the pair 0 and 1, in either
    // order.
    EXPECT_EQ(fin.edgeVertices[0] + fin.edgeVertices[1], 1); // edge 0 is (0, 1)
    expectNear(S[5 + 0], (Q[0] + Q[1]) * 0.5f, 1e-6f, "three-face edge");
}

} // namespace
} // namespace velloran
