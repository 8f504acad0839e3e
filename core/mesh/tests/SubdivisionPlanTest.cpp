/*
 * Covers how a SubdivisionPlan is built, cached and split by piece. SubdivisionPlan::build is used
 * to check counts and index layout, while SubdivisionPlan::of goes through a shared cache, where
 * comparing the returned pointers tells a hit from a rebuild. Meshes whose pieces resolve to
 * different levels get a plan made of sub-plans, with offsets that place each piece in the
 * combined result. The cache is shared by the whole process, so the cache tests depend on the
 * order of their calls.
 */
#include "mesh/SubdivisionPlan.h"

#include "mesh/ScalpMesh.h"
#include "mesh/tests/cageFixtures.h"
#include "mesh/tests/invalidArgumentMessage.h"

#include "strands/memoryCaches.h"

#include <gtest/gtest.h>

#include <thread>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::invalidArgumentMessage;
using testkit::quadGrid;

using testkit::scalpPiece;

// Two 1 x 1 grids joined: points 0-3 and 4-7, triangles 0-1 and 2-3.
ScalpMesh twoPieces(int32_t firstLevel, int32_t secondLevel) {
    ScalpMesh mesh(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}},
        {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}});
    // Each entry is the number of consecutive triangles forming one polygon, so each pair of
    // triangles counts as one quad.
    mesh.setPolygons({2, 2});
    // The numbers are first triangle, triangle count, first point, point count and level. A level
    // of -1 makes the piece follow the level asked of the plan.
    mesh.setPieces(
        {scalpPiece("scalp", 0, 2, 0, 4, firstLevel), scalpPiece("arm", 2, 2, 4, 4, secondLevel)});
    return mesh;
}

TEST(SubdivisionPlan, OneQuadStoredAsTwoTriangles) {
    const ScalpMesh quad = quadGrid(1, 1);
    const auto plan = SubdivisionPlan::build(quad, 1);
    EXPECT_EQ(plan->levels, 1);
    EXPECT_EQ(plan->cagePointCount, 4u);
    EXPECT_EQ(plan->cageFaceCount, 1u);
    EXPECT_EQ(plan->refinedPointCount, 9u);
    EXPECT_EQ(plan->triangles.size(), 8u);
    EXPECT_EQ(plan->cageFaceOffsets, (std::vector<int32_t>{0, 4}));
    // Offsets hold a start and an end per face: face 0 owns entries 0 and 1 of faceTriangles, the
    // two cage triangles that form the quad.
    EXPECT_EQ(plan->faceTriangleOffsets, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(plan->faceTriangles, (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(plan->topologies.size(), 1u);
    // Edges (0,1) (0,3) (1,2) (2,3) are points 4-7; the centre is 8. Face-vertex 0 (vertex 0)
    // gives quad (0, 4, 8, 5): triangles (0, 4, 8) and (0, 8, 5).
    EXPECT_EQ(plan->triangles[0], (std::array<int32_t, 3>{0, 4, 8}));
    EXPECT_EQ(plan->triangles[1], (std::array<int32_t, 3>{0, 8, 5}));
    for (const VertexKind kind : plan->topologies[0].vertexKind)
        EXPECT_EQ(kind, VertexKind::Corner);
    EXPECT_TRUE(plan->cornerUvs.empty());
    EXPECT_TRUE(plan->uvTopologies.empty());
}

TEST(SubdivisionPlan, CountsOfCubesFansAndLevels) {
    struct Case {
        const char* name;
        ScalpMesh mesh;
        int levels;
        uint64_t faces, points, triangles;
    };
    // One level adds a point per edge and per face: the cube gets 8 + 12 + 6 = 26. Each corner of
    // a face yields one quad, or two triangles, so the cube gets 6 * 4 * 2 = 48. Further levels
    // multiply the triangles by four. The pentagon as one polygon has 5 edges and 1 face, but as
    // three separate triangles it has 7 edges and 3 faces. The grid at level 2 is 9 x 9 points.
    const Case cases[] = {
        {"cube", testkit::unitCube(), 1, 6, 26, 48},
        {"cube at 3", testkit::unitCube(), 3, 6, 386, 768},
        {"pentagon fan", testkit::regularFan(5), 1, 1, 5 + 5 + 1, 10},
        {"pentagon triangles", testkit::regularFan(5, false), 1, 3, 5 + 7 + 3, 18},
        {"2 x 2 grid at 2", quadGrid(2, 2), 2, 4, 81, 128},
        {"points without triangles", ScalpMesh({{0, 0, 0}, {1, 2, 3}}, {}), 2, 0, 2, 0},
    };
    for (const Case& c : cases) {
        const auto plan = SubdivisionPlan::build(c.mesh, c.levels);
        EXPECT_EQ(plan->cageFaceCount, c.faces) << c.name;
        EXPECT_EQ(plan->refinedPointCount, c.points) << c.name;
        EXPECT_EQ(plan->triangles.size(), c.triangles) << c.name;
        // There is one topology per level, even for a cage without triangles.
        EXPECT_EQ(plan->topologies.size(), static_cast<std::size_t>(c.levels)) << c.name;
        for (const auto& t : plan->triangles)
            for (const int32_t v : t)
                ASSERT_LT(static_cast<uint64_t>(v), plan->refinedPointCount) << c.name;
        if (c.mesh.triangles().empty()) {
            // With no faces there is nothing to smooth, and the points come back unchanged.
            EXPECT_EQ(plan->refinePoints(c.mesh.points()), c.mesh.points()) << c.name;
        }
    }
}

TEST(SubdivisionPlan, RefusesLevelsOutsideOneToThree) {
    const ScalpMesh quad = quadGrid(1, 1);
    const auto before = SubdivisionPlan::of(quad, 1);
    for (const int levels : {0, 4, -1}) {
        EXPECT_EQ(invalidArgumentMessage([&] { SubdivisionPlan::of(quad, levels); }),
                  "SubdivisionPlan: levels must be 1 to 3")
            << levels;
        EXPECT_EQ(invalidArgumentMessage([&] { SubdivisionPlan::build(quad, levels); }),
                  "SubdivisionPlan: levels must be 1 to 3")
            << levels;
    }
    // The refused requests must leave the cached plan in place, so the same object is returned.
    EXPECT_EQ(SubdivisionPlan::of(quad, 1), before);
}

TEST(SubdivisionPlan, CacheKeysOnTopologyNotPositions) {
    const ScalpMesh grid = quadGrid(2, 1);
    std::vector<Vec3f> moved = grid.points();
    for (Vec3f& p : moved)
        p.z += 3.0f;
    const ScalpMesh movedGrid = grid.withPoints(moved);
    const auto plan = SubdivisionPlan::of(grid, 2);
    // These are shared pointers, so equality means that the very same plan was returned although
    // the points moved.
    EXPECT_EQ(SubdivisionPlan::of(movedGrid, 2), plan);

    ScalpMesh withUvs = grid;
    withUvs.setCornerUvs(std::vector<ScalpMesh::Uv>(3 * grid.triangles().size(), {0.5f, 0.5f}));
    ScalpMesh withoutPolygons = grid;
    withoutPolygons.setPolygons({});
    ScalpMesh withPieces = grid;
    // One piece spanning all four triangles at the default level changes no geometry, yet it still
    // makes a different key.
    withPieces.setPieces({scalpPiece("scalp", 0, 4, 0, 6, -1)});
    EXPECT_NE(SubdivisionPlan::of(grid, 1), plan);
    EXPECT_NE(SubdivisionPlan::of(withUvs, 2), plan);
    EXPECT_NE(SubdivisionPlan::of(withoutPolygons, 2), plan);
    EXPECT_NE(SubdivisionPlan::of(withPieces, 2), plan);
}

TEST(SubdivisionPlan, CacheKeepsTheEightMostRecentlyUsed) {
    std::vector<ScalpMesh> grids;
    for (int i = 1; i <= 10; ++i)
        grids.push_back(quadGrid(i, 1, true, 0.5f));
    // Holding this pointer keeps the plan alive after eviction, so a rebuilt plan cannot reuse its
    // address and the EXPECT_NE below is reliable.
    const auto first = SubdivisionPlan::of(grids[0], 1);
    // With grids[0] this fills the eight places, leaving grids[0] as the oldest entry.
    for (int i = 1; i < 8; ++i)
        SubdivisionPlan::of(grids[i], 1);
    EXPECT_EQ(SubdivisionPlan::of(grids[0], 1), first); // moved to the front
    SubdivisionPlan::of(grids[8], 1);                   // evicts grids[1]
    EXPECT_EQ(SubdivisionPlan::of(grids[0], 1), first);
    // A hit, since only grids[1] has been evicted. The order is now 2, 0, 8, 7, 6, 5, 4, 3, newest
    // first.
    const auto second = SubdivisionPlan::of(grids[2], 1);
    // Grids 3 to 8 are hits that push grids[0] to the back; grids[9] is new and evicts it.
    for (int i = 3; i < 10; ++i)
        SubdivisionPlan::of(grids[i], 1);
    // This evicts grids[2], by now the oldest, so both lookups below must build new plans.
    SubdivisionPlan::of(grids[1], 1); // nine keys since grids[0] was last used
    EXPECT_NE(SubdivisionPlan::of(grids[0], 1), first);
    EXPECT_NE(SubdivisionPlan::of(grids[2], 1), second);
}

TEST(SubdivisionPlan, PiecesAtOtherLevelsGetAPerPiecePlan) {
    EXPECT_TRUE(pieceLevels(twoPieces(-1, -1), 2).empty());
    // An explicit 2 equals the requested level, so no split is needed and the list is empty.
    EXPECT_TRUE(pieceLevels(twoPieces(2, -1), 2).empty());
    EXPECT_EQ(pieceLevels(twoPieces(-1, 0), 2), (std::vector<int32_t>{2, 0}));
    // Level 7 is clamped to 3, while the other piece takes the requested 1.
    EXPECT_EQ(pieceLevels(twoPieces(7, -1), 1), (std::vector<int32_t>{3, 1}));

    const ScalpMesh cage = twoPieces(-1, 0);
    const auto plan = SubdivisionPlan::build(cage, 2);
    ASSERT_EQ(plan->pieces.size(), 2u);
    // A plan split into pieces has no topologies of its own; the refined piece has a sub-plan, and
    // the piece at level 0 needs none.
    EXPECT_TRUE(plan->topologies.empty());
    const PlanPiece& refined = plan->pieces[0];
    const PlanPiece& plain = plan->pieces[1];
    ASSERT_TRUE(refined.subPlan);
    EXPECT_FALSE(plain.subPlan);
    // A quad at level 2 becomes 4 x 4 cells: 25 points and 32 triangles.
    EXPECT_EQ(refined.refinedPointCount, 25u);
    EXPECT_EQ(refined.refinedTriangleCount, 32u);
    EXPECT_EQ(plain.refinedPointOffset, 25u);
    EXPECT_EQ(plain.refinedTriangleOffset, 32u);
    EXPECT_EQ(plain.refinedTriangleCount, 2u);
    EXPECT_EQ(plan->refinedPointCount, 29u);
    EXPECT_EQ(plan->cageFaceCount, 2u); // one quad each
    ASSERT_EQ(plan->triangles.size(), 34u);
    // Cage triangle (4, 5, 6) is shifted from the arm's first cage point, 4, to its first refined
    // point, 25.
    EXPECT_EQ(plan->triangles[32], (std::array<int32_t, 3>{25, 26, 27}));
    EXPECT_EQ(plan->triangles[33], (std::array<int32_t, 3>{25, 27, 28}));
    EXPECT_EQ(plan->pieceOfCageTriangle(3), &plain);
    EXPECT_EQ(plan->pieceOfRefinedTriangle(31), &refined);
    // The cage has triangles 0 to 3, so 4 is one past the end and gives null, as does a negative
    // index.
    EXPECT_EQ(plan->pieceOfCageTriangle(4), nullptr);
    EXPECT_EQ(plan->pieceOfRefinedTriangle(-1), nullptr);
}

TEST(SubdivisionPlan, PieceMeshKeepsWholePolygonsOnly) {
    ScalpMesh cage = twoPieces(-1, -1);
    cage.setCornerUvs(std::vector<ScalpMesh::Uv>(12, {0.25f, 0.75f}));
    const ScalpMesh arm = pieceMesh(cage, cage.pieces()[1]);
    EXPECT_EQ(arm.points(), std::vector<Vec3f>(cage.points().begin() + 4, cage.points().end()));
    // Indices are rebased to the piece, so cage triangle (4, 5, 6) becomes (0, 1, 2).
    EXPECT_EQ(arm.triangles()[0], (ScalpMesh::Triangle{0, 1, 2}));
    EXPECT_EQ(arm.cornerUvs().size(), 6u);
    EXPECT_EQ(arm.polygons(), (std::vector<int32_t>{2}));

    ScalpMesh straddling = twoPieces(-1, -1);
    // The middle polygon now covers triangles 1 and 2, across the boundary between the pieces. It
    // cannot be given whole to either, so the arm gets no polygons at all.
    straddling.setPolygons({1, 2, 1});
    EXPECT_TRUE(pieceMesh(straddling, straddling.pieces()[1]).polygons().empty());
}

TEST(SubdivisionPlan, ClearingTheNamedCachesDropsThePlans) {
    const ScalpMesh grid = quadGrid(4, 3);
    const auto plan = SubdivisionPlan::of(grid, 1);
    clearMemoryCaches();
    EXPECT_NE(SubdivisionPlan::of(grid, 1), plan);
    // A plan that a caller still holds outlives the clearing. The 4 x 3 grid at level 1 has 9 x 7
    // points.
    EXPECT_EQ(plan->refinedPointCount, 9u * 7u);
}

TEST(ConcurrentSubdivisionPlan, ThreadsMissingOneKey) {
    const ScalpMesh grid = quadGrid(5, 7, true, 0.3f);
    std::vector<std::shared_ptr<const SubdivisionPlan>> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = SubdivisionPlan::of(grid, 2); });
    for (std::thread& t : threads)
        t.join();
    for (const auto& plan : got) {
        EXPECT_EQ(plan->refinedPointCount, 21u * 29u);
        // Contents are compared rather than pointers: threads that miss together may each build a
        // plan.
        EXPECT_EQ(plan->triangles, got[0]->triangles);
    }
    const auto later = SubdivisionPlan::of(grid, 2);
    // The plan left in the cache must be one that a thread received.
    EXPECT_NE(std::find(got.begin(), got.end(), later), got.end());
}

} // namespace
} // namespace velloran
