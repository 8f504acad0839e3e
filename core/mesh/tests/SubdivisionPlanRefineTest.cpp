/*
 * Exercises the side of SubdivisionPlan that applies a finished plan to data: points go through
 * refinePoints, per-vertex floats through refineValues and whole meshes through refineMesh. The
 * tests build a small cage, get its plan from SubdivisionPlan::of and pass cage data back in,
 * because a plan accepts only data that matches the cage it was made for. Points are smoothed
 * while values are interpolated linearly, so the two are checked against different expectations.
 * The checks lean on a fixed output order: the refined triangles of the first cage face or piece
 * come before those of the next.
 */
#include "mesh/SubdivisionPlan.h"

#include "mesh/ScalpMesh.h"
#include "mesh/tests/cageFixtures.h"
#include "mesh/tests/invalidArgumentMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

using testkit::invalidArgumentMessage;
using testkit::quadGrid;

TEST(SubdivisionPlanRefine, RejectsInputsOfAnotherCage) {
    const ScalpMesh grid = quadGrid(2, 2);
    // The 2 x 2 grid has nine points and eight triangles; the inputs below each break one of these
    // counts.
    const auto plan = SubdivisionPlan::of(grid, 1);
    std::vector<Vec3f> points = grid.points();
    points.push_back({});
    EXPECT_EQ(invalidArgumentMessage([&] { plan->refinePoints(points); }),
              "SubdivisionPlan: the points are not the cage's");
    // Ten points shrink to eight, one fewer than the cage has, so both a surplus and a shortage
    // are refused.
    points.resize(points.size() - 2);
    EXPECT_EQ(invalidArgumentMessage([&] { plan->refinePoints(points); }),
              "SubdivisionPlan: the points are not the cage's");

    // The 27 floats fit nine vertices only at three components. One, two or four would need 9, 18
    // or 36 floats, and zero or a negative count is refused as well.
    const std::vector<float> values(9 * 3, 1.0f);
    for (const int components : {0, -3, 1, 2, 4})
        EXPECT_EQ(invalidArgumentMessage([&] { plan->refineValues(values, components); }),
                  "SubdivisionPlan: the values are not the cage's vertices'")
            << components;

    EXPECT_EQ(invalidArgumentMessage([&] { plan->refineMesh(quadGrid(3, 2)); }),
              "SubdivisionPlan: not this plan's cage");
    // Same point count, other triangles: the corner colours would not line up.
    const ScalpMesh fewer(grid.points(), {{0, 1, 4}});
    // The point count alone does not identify a cage: this one has the same nine points but a
    // single triangle.
    EXPECT_EQ(invalidArgumentMessage([&] { plan->refineMesh(fewer); }),
              "SubdivisionPlan: not this plan's cage");
}

TEST(SubdivisionPlanRefine, ValuesAreInterpolatedLinearly) {
    const ScalpMesh grid = quadGrid(2, 1);
    std::vector<float> values;
    for (std::size_t v = 0; v < grid.points().size(); ++v) {
        const float f = static_cast<float>(v);
        // The first component equals the vertex index, which makes the expected means easy to
        // compute. The third is its negative, and averaging must keep that relation.
        values.insert(values.end(), {f, f * f, -f});
    }
    for (const int levels : {1, 2, 3}) {
        const auto plan = SubdivisionPlan::of(grid, levels);
        const std::vector<float> refined = plan->refineValues(values, 3);
        ASSERT_EQ(refined.size(), 3 * plan->refinedPointCount) << levels;
        // The cage's vertices come first in the output and keep their values exactly, hence
        // EXPECT_EQ on floats. Smoothing, as used for points, would not guarantee this.
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(refined[i], values[i]) << levels;
        // Level by level: every new value is the mean of old ones, so the range is kept.
        for (std::size_t i = 0; i < refined.size(); i += 3) {
            EXPECT_GE(refined[i], 0.0f);
            // The grid has six vertices, so the first component starts out between 0 and 5.
            EXPECT_LE(refined[i], 5.0f);
            EXPECT_FLOAT_EQ(refined[i + 2], -refined[i]);
        }
    }
    const auto plan = SubdivisionPlan::of(grid, 1);
    const std::vector<float> one = plan->refineValues(std::vector<float>{0, 1, 2, 3, 4, 5}, 1);
    const LevelTopology& topo = plan->topologies[0];
    // After one level the output holds the 6 cage vertices, then one value per edge, then one per
    // face. As each value equals its vertex index, the edge between vertices 1 and 4 must give 0.5
    // * (1 + 4) = 2.5.
    for (int32_t e = 0; e < topo.edgeCount; ++e)
        EXPECT_EQ(one[6 + e], 0.5f * static_cast<float>(topo.edgeVertices[2 * e] +
                                                        topo.edgeVertices[2 * e + 1]));
    // The first face centre follows the last edge. Its quad has corners 0, 1, 4 and 3, whose mean
    // is 2.
    EXPECT_FLOAT_EQ(one[6 + topo.edgeCount], (0 + 1 + 4 + 3) / 4.0f);
}

TEST(SubdivisionPlanRefine, PointsOfAFlatGridStayOnTheGrid) {
    // Catmull-Clark reproduces a uniform planar grid, so every refined point of a flat grid is
    // on the 2^L finer grid; the corners of the sheet stay put.
    const ScalpMesh grid = quadGrid(3, 2);
    for (const int levels : {1, 2, 3}) {
        const auto plan = SubdivisionPlan::of(grid, levels);
        const std::vector<Vec3f> refined = plan->refinePoints(grid.points());
        ASSERT_EQ(refined.size(), plan->refinedPointCount);
        // Each level halves the cell size. At level 2 the spacing is 1/4, so x = 0.75 scales to 3
        // and must lie within the tolerance of a whole number.
        const float cells = static_cast<float>(1 << levels);
        for (const Vec3f& p : refined) {
            EXPECT_NEAR(p.x * cells, std::round(p.x * cells), 1e-4f) << levels;
            EXPECT_NEAR(p.y * cells, std::round(p.y * cells), 1e-4f) << levels;
            EXPECT_EQ(p.z, 0.0f);
        }
        // Points 0 and 11 are the first and last of the 4 x 3 points, at opposite corners of the
        // sheet.
        EXPECT_EQ(refined[0], grid.points()[0]);
        EXPECT_EQ(refined[11], grid.points()[11]);
    }
}

TEST(SubdivisionPlanRefine, RefineMeshCarriesAttributesAndRecordsItsPlan) {
    ScalpMesh cage = quadGrid(2, 1);
    const std::size_t corners = 3 * cage.triangles().size();
    std::vector<ScalpMesh::Uv> uvs;
    // Corner attributes hold three entries per triangle, in triangle order. Here u = x / 2 and v =
    // y, a linear map that the last loop of this test relies on.
    for (const ScalpMesh::Triangle& t : cage.triangles())
        for (const int32_t v : t)
            uvs.push_back({cage.points()[v].x / 2.0f, cage.points()[v].y});
    cage.setCornerUvs(uvs);
    // A colour constant per cage face, different on each: the seam between them stays sharp.
    std::vector<ScalpMesh::Color> byFace;
    // Two quads make four triangles and twelve corners, so corners 0 to 5 belong to the first
    // quad.
    for (std::size_t c = 0; c < corners; ++c)
        byFace.push_back({c < 6 ? 1.0f : 0.0f, 0.0f, 0.0f, 1.0f});
    cage.setColorSet("mask", byFace);
    cage.setColorSet("white", std::vector<ScalpMesh::Color>(corners, {1, 1, 1, 1}));
    std::vector<Vec3f> rest = cage.points();
    // Doubling the rest points keeps them distinct from the points, so refining the wrong array
    // would show.
    for (Vec3f& p : rest)
        p = p * 2.0f;
    cage.setRestPoints(rest);
    cage.setSubdivision(2, "from the cage");

    const auto plan = SubdivisionPlan::of(cage, 2);
    const ScalpMesh refined = plan->refineMesh(cage);
    EXPECT_EQ(refined.points(), plan->refinePoints(cage.points()));
    EXPECT_EQ(refined.triangles(), plan->triangles);
    EXPECT_EQ(refined.cornerUvs(), plan->cornerUvs);
    EXPECT_EQ(refined.cornerUvs().size(), 3 * refined.triangles().size());
    EXPECT_EQ(refined.restPoints(), plan->refinePoints(rest));
    EXPECT_EQ(refined.colorSetNames(), (std::vector<std::string>{"mask", "white"}));
    const std::vector<ScalpMesh::Color>& mask = *refined.colorSet("mask");
    // At level 2 each quad becomes 32 triangles, or 96 corners, so the colour must switch exactly
    // at corner 96 of 192. A value between 0 and 1 would mean that the colours were blended across
    // the seam.
    const std::size_t half = mask.size() / 2; // the first cage face's refined triangles first
    for (std::size_t c = 0; c < mask.size(); ++c)
        EXPECT_EQ(mask[c][0], c < half ? 1.0f : 0.0f) << c;
    EXPECT_EQ(refined.refinedLevel(), 2);
    EXPECT_EQ(refined.planFaceCount(), 2u);
    EXPECT_EQ(refined.subdivisionSource(), "from the cage");
    // The cage asked for two levels. The result records those as already applied and asks for none
    // itself, so it is not due for another refinement.
    EXPECT_EQ(refined.subdivisionLevels(), 0);
    EXPECT_TRUE(refined.polygons().empty());
    EXPECT_FALSE(refined.cage());

    // The UVs of a flat grid mapped linearly stay linear in the refined points.
    for (std::size_t t = 0; t < refined.triangles().size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const Vec3f& p = refined.points()[refined.triangles()[t][k]];
            // This holds only if UVs and points are refined alike, including at the sheet's
            // border.
            EXPECT_NEAR(refined.cornerUvs()[3 * t + k][0], p.x / 2.0f, 1e-6f);
            EXPECT_NEAR(refined.cornerUvs()[3 * t + k][1], p.y, 1e-6f);
        }
}

TEST(SubdivisionPlanRefine, UvSeamsRefineEachSideOnItsOwn) {
    // Two quads whose UVs are cut along their shared edge: each side keeps to its own island.
    ScalpMesh cage = quadGrid(2, 1);
    std::vector<ScalpMesh::Uv> uvs;
    for (std::size_t t = 0; t < cage.triangles().size(); ++t)
        for (const int32_t v : cage.triangles()[t]) {
            const float x = cage.points()[v].x;
            // The first quad covers u from 0 to 0.4 and the second from 0.6 to 1. On the shared
            // edge, x = 1 gives 0.4 on one side and 0.6 on the other.
            const float island = t < 2 ? 0.4f * x : 0.6f + 0.4f * (x - 1.0f);
            uvs.push_back({island, cage.points()[v].y});
        }
    cage.setCornerUvs(uvs);
    const auto plan = SubdivisionPlan::of(cage, 2);
    ASSERT_EQ(plan->uvTopologies.size(), 2u);
    // The mesh has six points, but the two on the shared edge carry a different UV on each side,
    // which makes eight UV vertices.
    EXPECT_EQ(plan->uvTopologies[0].vertexCount, 8);
    const std::size_t half = plan->cornerUvs.size() / 2;
    for (std::size_t c = 0; c < plan->cornerUvs.size(); ++c) {
        const float u = plan->cornerUvs[c][0];
        if (c < half) {
            // Averaging across the cut would put values into the gap between 0.4 and 0.6, which
            // both bounds exclude.
            EXPECT_LE(u, 0.4f + 1e-6f) << c;
        } else {
            EXPECT_GE(u, 0.6f - 1e-6f) << c;
        }
    }
}

TEST(SubdivisionPlanRefine, PerPiecePlanPassesUnrefinedPiecesThrough) {
    ScalpMesh cage = testkit::headAndEar();
    cage.setColorSet("c", std::vector<ScalpMesh::Color>(9, {0.5f, 0.25f, 0, 1}));
    const auto plan = SubdivisionPlan::of(cage, 1);
    ASSERT_EQ(plan->pieces.size(), 2u);
    const std::vector<Vec3f> refined = plan->refinePoints(cage.points());
    // This must stop the test on failure, because the iterators below start nine entries in. The
    // refined quad takes nine points and the unrefined piece keeps its three.
    ASSERT_EQ(refined.size(), 9u + 3u);
    // Cage points 4 to 6 are copied to 9 to 11: only their index changes, and the values below
    // move the same way.
    EXPECT_EQ(std::vector<Vec3f>(refined.begin() + 9, refined.end()),
              std::vector<Vec3f>(cage.points().begin() + 4, cage.points().end()));
    const std::vector<float> values = {0, 1, 2, 3, 4, 5, 6};
    const std::vector<float> refinedValues = plan->refineValues(values, 1);
    EXPECT_EQ(std::vector<float>(refinedValues.begin() + 9, refinedValues.end()),
              (std::vector<float>{4, 5, 6}));
    const ScalpMesh mesh = plan->refineMesh(cage);
    // The unrefined triangle has to follow its points to their new indices.
    EXPECT_EQ(mesh.triangles().back(), (ScalpMesh::Triangle{9, 10, 11}));
    EXPECT_EQ(mesh.colorSet("c")->size(), 3 * mesh.triangles().size());
}

} // namespace
} // namespace velloran
