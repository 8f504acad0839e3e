/*
 * Checks the surface graph on small meshes whose counts, lengths and normals can be worked out by
 * hand. Building a graph welds coincident points into vertices, and the tests read neighbours,
 * triangles, normals, edge lengths and the vertex grid back by vertex number. The last three tests
 * go through sharedSurfaceGraph, which hands out cached graphs by shared pointer. That cache
 * outlives a single test, so they request grids of differing sizes and compare the pointers they
 * get.
 */
#include "mesh/SurfaceGraph.h"

#include "mesh/ScalpMesh.h"
#include "mesh/tests/cageFixtures.h"

#include "strands/memoryCaches.h"

#include <gtest/gtest.h>

#include <thread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace velloran {
namespace {

// The unit cube with its own four points on each face: 24 points, 12 triangles.
ScalpMesh splitCube() {
    // Bits 0, 1 and 2 of a corner number are its x, y and z, so corner 5 is (1, 0, 1). Each quad
    // winds counter-clockwise seen from outside, which the outward normal check relies on.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (const auto& q : quads) {
        const int32_t base = static_cast<int32_t>(points.size());
        for (const int c : q)
            points.push_back({static_cast<float>(c & 1), static_cast<float>((c >> 1) & 1),
                              static_cast<float>((c >> 2) & 1)});
        triangles.push_back({base, base + 1, base + 2});
        triangles.push_back({base, base + 2, base + 3});
    }
    return ScalpMesh(std::move(points), std::move(triangles));
}

TEST(SurfaceGraph, WeldsSeamsOfASplitCube) {
    const ScalpMesh cube = splitCube();
    const SurfaceGraph graph(cube);
    ASSERT_EQ(graph.vertexCount(), 8u);
    EXPECT_EQ(graph.triangleCount(), 12u);
    for (uint32_t v = 0; v < 8; ++v) {
        const std::span<const uint32_t> n = graph.neighborsOf(v);
        EXPECT_GE(n.size(), 3u) << v;
        EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
        EXPECT_EQ(std::count(n.begin(), n.end(), v), 0);
        Vec3f sum;
        // The cross products are summed without normalising, so each triangle weighs in by its
        // area and a face that meets the corner with two triangles counts twice.
        for (const uint32_t t : graph.trianglesOf(v)) {
            const auto& tri = cube.triangles()[t];
            sum += cross(cube.points()[tri[1]] - cube.points()[tri[0]],
                         cube.points()[tri[2]] - cube.points()[tri[0]]);
        }
        const Vec3f expected = normalized(sum);
        EXPECT_NEAR(graph.vertexNormal(v).x, expected.x, 1e-6f);
        EXPECT_NEAR(graph.vertexNormal(v).y, expected.y, 1e-6f);
        EXPECT_NEAR(graph.vertexNormal(v).z, expected.z, 1e-6f);
        // A corner's normal points away from the cube's centre.
        EXPECT_GT(dot(graph.vertexNormal(v), graph.vertex(v) - Vec3f{0.5f, 0.5f, 0.5f}), 0.0f);
        for (std::size_t k = 0; k < n.size(); ++k)
            EXPECT_FLOAT_EQ(graph.edgeLengthsOf(v)[k],
                            length(graph.vertex(n[k]) - graph.vertex(v)));
    }
    // One entry per triangle corner: 12 * 3 = 36.
    EXPECT_EQ(graph.vertexTriangles().size(), 36u);
    EXPECT_FLOAT_EQ(graph.longestEdge(), std::sqrt(2.0f));
}

TEST(SurfaceGraph, WeldJoinsTheLowestPointWithinTolerance) {
    // The diagonal is 1000, so the tolerance is 1e-3: point 2 is within it of point 1 only,
    // and point 1 joined point 0.
    const ScalpMesh mesh({{0, 0, 0}, {0.0009f, 0, 0}, {0.0018f, 0, 0}, {1000, 0, 0}, {0, 1, 0}},
                         {{0, 3, 4}, {1, 3, 4}, {2, 3, 4}});
    const SurfaceGraph graph(mesh);
    EXPECT_EQ(graph.vertexCount(), 3u);
    EXPECT_EQ(graph.corner(0, 0), graph.corner(2, 0));
    // The welded vertex keeps the lowest point's position, not an average. Point 2 lies 0.0018
    // from it, more than the tolerance, and still joins through point 1.
    EXPECT_EQ(graph.vertex(graph.corner(2, 0)), mesh.points()[0]);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ScalpMesh broken({{0, 0, 0}, {nan, 0, 0}, {nan, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                           {{0, 3, 4}, {1, 2, 3}});
    const SurfaceGraph apart(broken);
    // NaN compares unequal to itself, so the two NaN points stay apart though they were given the
    // same coordinates.
    EXPECT_EQ(apart.vertexCount(), 5u);
    std::size_t visited = 0;
    // The radius covers the whole mesh, yet the two NaN vertices are left out and only points 0, 3
    // and 4 are visited.
    apart.forEachVertexNear({0, 0, 0}, 1e9f, [&](uint32_t) { ++visited; });
    EXPECT_EQ(visited, 3u);
    EXPECT_EQ(apart.longestEdgeAt(1), 0.0f); // only non-finite edges
    EXPECT_EQ(apart.longestEdge(), std::sqrt(2.0f));
}

TEST(SurfaceGraph, CollapsedTriangleAddsNeighboursButNoNormal) {
    // Points 1 and 2 coincide: triangle 1 has two corners welded together.
    const ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 3}, {0, 1, 2}});
    const SurfaceGraph graph(mesh);
    ASSERT_EQ(graph.vertexCount(), 3u);
    const uint32_t welded = graph.corner(1, 1);
    EXPECT_EQ(graph.corner(1, 2), welded);
    // A triangle is listed once per corner it has at the vertex, so the collapsed triangle 1
    // appears twice.
    const std::span<const uint32_t> around = graph.trianglesOf(welded);
    EXPECT_EQ(std::vector<uint32_t>(around.begin(), around.end()),
              (std::vector<uint32_t>{0, 1, 1}));
    // Neighbours are free of repeats and of the vertex itself: the edge welded to zero length adds
    // nothing, and vertex 0 comes from both triangles but is listed once.
    EXPECT_EQ(
        std::vector<uint32_t>(graph.neighborsOf(welded).begin(), graph.neighborsOf(welded).end()),
        (std::vector<uint32_t>{0, 2}));
    // Only triangle 0 contributes: every normal is +z.
    for (uint32_t v = 0; v < 3; ++v)
        EXPECT_EQ(graph.vertexNormal(v), (Vec3f{0, 0, 1}));
}

TEST(SurfaceGraph, TypicalEdgeIsRoundedToAnEighthOfAPowerOfTwo) {
    struct Case {
        float edge;
        float typical;
    };
    // The rounding is to the nearest eighth in log2: log2(1.5) * 8 is about 4.68 and gives 5,
    // log2(0.01) * 8 is about -53.15 and gives -53.
    const Case cases[] = {
        {1.0f, 1.0f}, {1.5f, std::exp2(5.0f / 8.0f)}, {0.01f, std::exp2(-53.0f / 8.0f)}};
    for (const Case& c : cases) {
        // A regular tetrahedron: every edge has the same length.
        const float e = c.edge;
        const ScalpMesh tetra({{0, 0, 0},
                               {e, 0, 0},
                               {e / 2, e * std::sqrt(3.0f) / 2, 0},
                               {e / 2, e * std::sqrt(3.0f) / 6, e * std::sqrt(2.0f / 3.0f)}},
                              {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}});
        const SurfaceGraph graph(tetra);
        EXPECT_FLOAT_EQ(graph.typicalEdge(), c.typical) << c.edge;
    }
    // Without any edges the typical edge is 0 and the grid has no cells, while the cell size stays
    // at 1 rather than 0.
    const SurfaceGraph empty{ScalpMesh()};
    EXPECT_EQ(empty.vertexCount(), 0u);
    EXPECT_EQ(empty.typicalEdge(), 0.0f);
    EXPECT_EQ(empty.gridSize()[0], 0);
    EXPECT_EQ(empty.gridCell(), 1.0f);
}

TEST(SurfaceGraph, GridIsCappedAndFilesEveryFiniteVertexOnce) {
    // Tiny triangles (edges of 4, above the weld tolerance) spread over a box a million units
    // wide.
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int i = 0; i < 64; ++i) {
        // The digits of i in base 4 are the place on a 4 by 4 by 4 lattice: i = 27 gives 3, 2, 1,
        // or (9e5, 6e5, 3e5).
        const float x = static_cast<float>(i % 4) * 3e5f,
                    y = static_cast<float>((i / 4) % 4) * 3e5f,
                    z = static_cast<float>(i / 16) * 3e5f;
        const int32_t b = static_cast<int32_t>(points.size());
        points.insert(points.end(), {{x, y, z}, {x + 4, y, z}, {x, y + 4, z}});
        triangles.push_back({b, b + 1, b + 2});
    }
    const SurfaceGraph graph(ScalpMesh(std::move(points), std::move(triangles)));
    const auto& n = graph.gridSize();
    // Cells as small as the edges would need about 9e5 / 4 = 225000 per axis; the cap is 128
    // cubed.
    EXPECT_LE(n[0] * n[1] * n[2], 2097152);
    EXPECT_EQ(graph.cellStart().size(), static_cast<std::size_t>(n[0] * n[1] * n[2]) + 1);
    // The multiset keeps repeats and the set drops them, so equal sizes prove that no vertex is
    // visited twice.
    std::multiset<uint32_t> all;
    graph.forEachVertexNear({4.5e5f, 4.5e5f, 4.5e5f}, 1e6f, [&](uint32_t v) { all.insert(v); });
    EXPECT_EQ(all.size(), graph.vertexCount());
    EXPECT_EQ(std::set<uint32_t>(all.begin(), all.end()).size(), graph.vertexCount());
    std::size_t outside = 0;
    graph.forEachVertexNear({-10, -10, -10}, 1.0f, [&](uint32_t) { ++outside; });
    graph.forEachVertexNear({0, 0, 0}, std::numeric_limits<float>::quiet_NaN(),
                            [&](uint32_t) { ++outside; });
    EXPECT_EQ(outside, 0u);
    std::size_t near = 0;
    // Distances are checked here so that the count holds even if the visit brings farther vertices
    // too. The triangle at the centre has its corners 0, 4 and 4 away.
    graph.forEachVertexNear({3e5f, 3e5f, 3e5f}, 5.0f, [&](uint32_t v) {
        near += length(graph.vertex(v) - Vec3f{3e5f, 3e5f, 3e5f}) < 5.0f;
    });
    EXPECT_EQ(near, 3u);
}

TEST(SurfaceGraph, SharedGraphsFollowTheRestPose) {
    std::vector<ScalpMesh> scalps;
    for (int i = 1; i <= 6; ++i)
        scalps.push_back(testkit::quadGrid(i, 2, false, 0.25f));
    // Four graphs fit in the cache. Asking for A again makes it the most recent, which leaves B
    // the oldest when the fifth arrives.
    const auto A = sharedSurfaceGraph(scalps[0]);
    const auto B = sharedSurfaceGraph(scalps[1]);
    sharedSurfaceGraph(scalps[2]);
    sharedSurfaceGraph(scalps[3]);
    EXPECT_EQ(sharedSurfaceGraph(scalps[0]), A);
    sharedSurfaceGraph(scalps[4]); // E evicts B, the least recently used
    EXPECT_EQ(sharedSurfaceGraph(scalps[0]), A);
    // B is still held here, so a rebuilt graph cannot reuse its address and the pointers must
    // differ.
    EXPECT_NE(sharedSurfaceGraph(scalps[1]), B);

    // Frames of a scalp with rest points share one graph, built on the rest points.
    ScalpMesh animated = testkit::quadGrid(3, 3);
    animated.setRestPoints(animated.points());
    const auto G = sharedSurfaceGraph(animated);
    std::vector<Vec3f> moved = animated.points();
    for (Vec3f& p : moved)
        p.z += 2.0f;
    EXPECT_EQ(sharedSurfaceGraph(animated.withPoints(moved)), G);
    EXPECT_EQ(G->points(), animated.restPoints());
}

TEST(SurfaceGraph, ClearingTheNamedCachesDropsTheGraphs) {
    const ScalpMesh grid = testkit::quadGrid(5, 5, false, 0.1f);
    const auto graph = sharedSurfaceGraph(grid);
    clearMemoryCaches();
    EXPECT_NE(sharedSurfaceGraph(grid), graph);
    // The graph held here survives the clearing, because its shared pointer keeps it alive after
    // the cache has dropped its own.
    EXPECT_EQ(graph->vertexCount(), 36u);
}

TEST(ConcurrentSurfaceGraph, ThreadsMissingOneKeyShareTheFirstInserted) {
    const ScalpMesh grid = testkit::quadGrid(7, 3, false, 0.2f);
    // Sized up front so that each thread writes only its own slot and no lock is needed.
    std::vector<std::shared_ptr<const SurfaceGraph>> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = sharedSurfaceGraph(grid); });
    for (std::thread& t : threads)
        t.join();
    for (const auto& graph : got)
        EXPECT_EQ(graph, got[0]);
    EXPECT_EQ(sharedSurfaceGraph(grid), got[0]);
}

} // namespace
} // namespace velloran
