/*
 * Tests the two-way mapping between locations on a cage and on its subdivided mesh. A location is
 * a triangle index with two barycentric weights; refinedLocation takes it from cage to refined
 * mesh and baseLocation takes it back. The tests compare exact indices at corners, where the
 * layout of refined triangles fixes the answer, and positions elsewhere. They also cover
 * unmappable input and a cage whose pieces are refined separately.
 */
#include "mesh/SubdivisionPlan.h"

#include "mesh/ScalpMesh.h"
#include "mesh/tests/cageFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace velloran {
namespace {

using testkit::quadGrid;
using testkit::regularFan;

// The result for a location that cannot be mapped. Tests compare the whole value, so the weights
// must be 0 as well as the face -1.
constexpr StrandRoot kNone{-1, 0.0f, 0.0f};

// A cage of every face kind: a quad, a regular pentagon fan and two loose triangles.
ScalpMesh mixedCage() {
    ScalpMesh pentagon = regularFan(5);
    std::vector<Vec3f> points = pentagon.points();
    std::vector<ScalpMesh::Triangle> triangles = pentagon.triangles();
    // The pentagon uses points 0 to 4, so the new points are 5 to 9. The last triangle, {0, 5, 8},
    // joins the pentagon to the quad.
    points.insert(points.end(), {{2, 0, 0}, {3, 0, 0.5f}, {3, 1, 0}, {2, 1, 0.2f}, {2.5f, 2, 0}});
    triangles.insert(triangles.end(), {{5, 6, 7}, {5, 7, 8}, {8, 7, 9}, {0, 5, 8}});
    ScalpMesh mesh(std::move(points), std::move(triangles));
    // Each entry is the number of consecutive triangles in one face, and they must add up to the
    // triangle count: 3 + 2 + 1 + 1 = 7.
    mesh.setPolygons({3, 2, 1, 1});
    return mesh;
}

// u and v weigh the second and third corners and the first gets the rest, so (0, 0) is the first
// corner. The face index is not checked here; callers must pass one in range.
Vec3f positionOf(const ScalpMesh& mesh, const std::vector<Vec3f>& points, const StrandRoot& l) {
    const ScalpMesh::Triangle& t = mesh.triangles()[l.face];
    return points[t[0]] * (1.0f - l.u - l.v) + points[t[1]] * l.u + points[t[2]] * l.v;
}

TEST(SubdivisionPlanLocations, CageCornersMapToTheirRefinedVertex) {
    const ScalpMesh cage = mixedCage();
    for (const int levels : {1, 2, 3}) {
        const auto plan = SubdivisionPlan::of(cage, levels);
        for (int32_t t = 0; t < static_cast<int32_t>(cage.triangles().size()); ++t) {
            const StrandRoot refined = plan->refinedLocation({t, 0.0f, 0.0f});
            // The first level makes one quad for each face corner, and each later level splits a
            // quad into 4, the first of which keeps the corner. A quad is stored as two triangles,
            // hence 2 * q. Corner quad 3 at level 3 goes 3, 12, 48 and so gives triangle 96.
            int64_t q = plan->cornerFaceVertex[3 * t];
            for (int l = 1; l < levels; ++l)
                q *= 4;
            EXPECT_EQ(refined, (StrandRoot{static_cast<int32_t>(2 * q), 0.0f, 0.0f}))
                << levels << " " << t;
            // Cage vertices keep their indices in the refined mesh.
            EXPECT_EQ(plan->triangles[refined.face][0], cage.triangles()[t][0]);

            // Back on the cage: the first triangle of the face touching the corner.
            const StrandRoot back = plan->baseLocation(refined);
            const int32_t vertex = cage.triangles()[t][0];
            // The offsets mark where each face's corners begin, so the face is the one before the
            // first offset greater than the corner. With offsets 0, 5, 9, 12 and 15, corner 6
            // stops at 9, which is entry 2, and belongs to face 1.
            const std::size_t f =
                std::upper_bound(plan->cageFaceOffsets.begin(), plan->cageFaceOffsets.end(),
                                 plan->cornerFaceVertex[3 * t]) -
                plan->cageFaceOffsets.begin() - 1;
            int32_t expected = -1;
            // Triangles of one face share corners, so the way back may name another triangle than
            // t. Triangle 4 starts at vertex 5, which triangle 3 of the same quad also touches;
            // the first one listed for the face is expected.
            for (int32_t i = plan->faceTriangleOffsets[f];
                 i < plan->faceTriangleOffsets[f + 1] && expected < 0; ++i) {
                const ScalpMesh::Triangle& tri = cage.triangles()[plan->faceTriangles[i]];
                if (tri[0] == vertex || tri[1] == vertex || tri[2] == vertex)
                    expected = plan->faceTriangles[i];
            }
            EXPECT_EQ(back.face, expected) << levels << " " << t;
            const Vec3f p = positionOf(cage, cage.points(), back);
            EXPECT_NEAR(p.x, cage.points()[vertex].x, 1e-6f);
            EXPECT_NEAR(p.y, cage.points()[vertex].y, 1e-6f);
            EXPECT_NEAR(p.z, cage.points()[vertex].z, 1e-6f);
        }
    }
}

// Positions are compared instead of locations, because a point on an edge shared by two triangles
// can be named through either.
TEST(SubdivisionPlanLocations, RandomLocationsRoundTrip) {
    const ScalpMesh cage = mixedCage();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Both bounds are inclusive, hence the last index and not the count.
    std::uniform_int_distribution<int32_t> triangle(
        0, static_cast<int32_t>(cage.triangles().size()) - 1);
    for (const int levels : {1, 2, 3}) {
        const auto plan = SubdivisionPlan::of(cage, levels);
        for (int i = 0; i < 1000; ++i) {
            float u = unit(random), v = unit(random);
            // Folds the unit square onto the triangle u + v <= 1, which keeps the draws uniform:
            // (0.7, 0.6) becomes (0.3, 0.4).
            if (u + v > 1.0f)
                u = 1.0f - u, v = 1.0f - v;
            const StrandRoot location{triangle(random), u, v};
            const StrandRoot refined = plan->refinedLocation(location);
            ASSERT_GE(refined.face, 0);
            ASSERT_LT(static_cast<std::size_t>(refined.face), plan->triangles.size());
            const StrandRoot back = plan->baseLocation(refined);
            // Stops the test before positionOf would index the triangles with -1.
            ASSERT_GE(back.face, 0);
            const Vec3f a = positionOf(cage, cage.points(), location);
            const Vec3f b = positionOf(cage, cage.points(), back);
            EXPECT_NEAR(a.x, b.x, 1e-5f) << levels << " " << i;
            EXPECT_NEAR(a.y, b.y, 1e-5f) << levels << " " << i;
            EXPECT_NEAR(a.z, b.z, 1e-5f) << levels << " " << i;
        }
    }
}

TEST(SubdivisionPlanLocations, RegularFacesMapOntoTheSamePoint) {
    // A regular polygon refines onto its own plane with its corners fixed, and the kite
    // parameterisation is then the geometric one: a location keeps its position at level 1, and
    // on a square at every level.
    struct Case {
        ScalpMesh cage;
        int maxLevels;
    };
    const Case cases[] = {{regularFan(3), 1},
                          {regularFan(4), 3},
                          {regularFan(5), 1},
                          {regularFan(6), 1},
                          {quadGrid(1, 1), 3}};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Case& c : cases)
        for (int levels = 1; levels <= c.maxLevels; ++levels) {
            const auto plan = SubdivisionPlan::of(c.cage, levels);
            // refinedLocation returns indices into the plan's triangles, so the mesh they are read
            // on must come from the same plan.
            const ScalpMesh refined = plan->refineMesh(c.cage);
            for (int i = 0; i < 200; ++i) {
                float u = unit(random), v = unit(random);
                if (u + v > 1.0f)
                    u = 1.0f - u, v = 1.0f - v;
                // Cycling through the triangles gives each an almost equal share of the 200 draws.
                const StrandRoot location{static_cast<int32_t>(i % c.cage.triangles().size()), u,
                                          v};
                const Vec3f a = positionOf(c.cage, c.cage.points(), location);
                const Vec3f b =
                    positionOf(refined, refined.points(), plan->refinedLocation(location));
                EXPECT_NEAR(a.x, b.x, 1e-5f) << c.cage.points().size() << " " << levels;
                EXPECT_NEAR(a.y, b.y, 1e-5f) << c.cage.points().size() << " " << levels;
            }
        }
}

// The upper bound is tested with the first index past the end. NaN gets its own cases, once in u
// and once in v, because every ordered comparison with it is false and a plain range test can let
// it through.
TEST(SubdivisionPlanLocations, UnmappableLocations) {
    const ScalpMesh cage = quadGrid(2, 2);
    const auto plan = SubdivisionPlan::of(cage, 2);
    const int32_t cageTriangles = static_cast<int32_t>(cage.triangles().size());
    const int32_t refinedTriangles = static_cast<int32_t>(plan->triangles.size());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const StrandRoot& l :
         {StrandRoot{-1, 0.2f, 0.2f}, StrandRoot{cageTriangles, 0, 0}, StrandRoot{0, nan, 0.1f}})
        EXPECT_EQ(plan->refinedLocation(l), kNone) << l.face;
    for (const StrandRoot& l :
         {StrandRoot{-1, 0.2f, 0.2f}, StrandRoot{refinedTriangles, 0, 0}, StrandRoot{0, 0.1f, nan}})
        EXPECT_EQ(plan->baseLocation(l), kNone) << l.face;
}

// The head is triangles 0 and 1, one quad: 4 corner quads at level 1, 16 at level 2, so 32
// triangles. The unrefined ear triangle 2 therefore moves to 32 with its weights unchanged, and 3
// and 33 lie past the end.
TEST(SubdivisionPlanLocations, PerPiecePlansShiftUnrefinedPieces) {
    ScalpMesh cage = testkit::headAndEar();
    const auto plan = SubdivisionPlan::of(cage, 2);
    ASSERT_EQ(plan->pieces.size(), 2u);
    EXPECT_EQ(plan->refinedLocation({2, 0.25f, 0.5f}), (StrandRoot{32, 0.25f, 0.5f}));
    EXPECT_EQ(plan->baseLocation({32, 0.25f, 0.5f}), (StrandRoot{2, 0.25f, 0.5f}));
    EXPECT_EQ(plan->refinedLocation({3, 0, 0}), kNone);
    EXPECT_EQ(plan->baseLocation({33, 0, 0}), kNone);
    // The first piece starts at triangle 0 on both sides, so its own plan gives the same answer
    // without a shift.
    const StrandRoot inHead = plan->refinedLocation({1, 0.3f, 0.3f});
    EXPECT_EQ(inHead, plan->pieces[0].subPlan->refinedLocation({1, 0.3f, 0.3f}));
    EXPECT_LT(inHead.face, 32);
}

} // namespace
} // namespace velloran
