/*
 * Carries per-vertex values from an old scalp to a new one and checks what each new vertex
 * receives. The maps made by rampOf equal the old x coordinate, so a result reads directly as the
 * place where the vertex landed. The tests set the lookup by position against one through a
 * ScalpTransfer by UV, and cover rest poses, vertices found nowhere and bad input.
 */
#include "images/projectVertexMap.h"

#include "mesh/ScalpMesh.h"
#include "mesh/ScalpTransfer.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace velloran {
namespace {

// One value per vertex of the grid: its x coordinate.
std::vector<float> rampOf(const ScalpMesh& scalp) {
    std::vector<float> values;
    for (const Vec3f& p : scalp.points())
        values.push_back(p.x);
    return values;
}

TEST(projectVertexMap, TakesTheOldValueWhereEachVertexLands) {
    const auto old = testkit::gridScalp(2, 2);
    std::vector<float> values = rampOf(*old);
    values[4] = 1.5f;
    const std::vector<float> same = projectVertexMap(values, 1, *old, *old, BoundsFit{});
    EXPECT_EQ(same[0], 0.0f);
    EXPECT_EQ(same[2], 1.0f) << "an exact vertex hit";
    EXPECT_EQ(same[4], 1.0f) << "clamped";

    const auto fine = testkit::gridScalp(4, 4);
    const std::vector<float> finer = projectVertexMap(rampOf(*old), 1, *old, *fine, BoundsFit{});
    // Vertex 1 of the finer grid is at x = 0.25, halfway between old vertices with values 0 and
    // 0.5.
    EXPECT_FLOAT_EQ(finer[1], 0.25f);

    EXPECT_EQ(testkit::thrownMessage([&] {
                  projectVertexMap(std::vector<float>(10, 0.0f), 1, *fine, *old, BoundsFit{});
              }),
              "the map has 10 vertices' values and the old scalp 25 vertices");
    // The empty map has a wrong count too, so the channel check has to come first.
    EXPECT_EQ(testkit::thrownMessage([&] { projectVertexMap({}, 2, *old, *old, BoundsFit{}); }),
              "projectVertexMap: a map has 1 channel (gray) or 4 (color)");
    // One value for one point passes the count check, so the missing faces are what is refused.
    const ScalpMesh pointsOnly({{0, 0, 0}}, {});
    EXPECT_EQ(
        testkit::thrownMessage([&] { projectVertexMap({0.5f}, 1, pointsOnly, *old, BoundsFit{}); }),
        "the old scalp has no faces");
}

TEST(projectVertexMap, LooksSeamVerticesUpByTheirOwnUv) {
    const auto old = testkit::gridScalp(8, 8);
    const auto split = testkit::twoIslandScalp(4); // seam copies at x = 0.5, UVs u = 1 and 0
    const TransferOptions byUv{TransferMethod::uv, {}, false, false};
    const ScalpTransfer transfer(*old, *split, byUv);
    const std::vector<float> values = projectVertexMap(rampOf(*old), 1, transfer);
    // Point 4 ends the left half's first row (x = 0.5, u = 1); point 45 starts the right half's
    // (x = 0.5, u = 0).
    ASSERT_EQ(split->points()[4], split->points()[45]);
    // Both points lie at x = 0.5, so only their UVs tell them apart; the lookup by position below
    // gives 0.5.
    EXPECT_NEAR(values[4], 1.0f, 1e-6f);
    EXPECT_NEAR(values[45], 0.0f, 1e-6f);
    const std::vector<float> closest = projectVertexMap(rampOf(*old), 1, *old, *split, BoundsFit{});
    EXPECT_NEAR(closest[4], 0.5f, 1e-6f);
}

TEST(projectVertexMap, FollowsRestPosesAndLeavesMissesAtZero) {
    auto old = testkit::gridScalp(2, 2);
    old->setRestPoints(old->points());
    auto posed = testkit::gridScalp(2, 2);
    posed->setRestPoints(posed->points());
    std::vector<Vec3f> bent = posed->points();
    for (Vec3f& p : bent)
        p = {p.x * 0.3f, p.y + 2.0f, p.x * p.x};
    // The bend moves each point by 2 in y, yet the result must equal the unbent one, so the match
    // has to go through the rest points.
    const ScalpMesh moved = posed->withPoints(bent);
    const std::vector<float> values = rampOf(*old);
    EXPECT_EQ(projectVertexMap(values, 1, *old, moved, BoundsFit{}),
              projectVertexMap(values, 1, *old, *posed, BoundsFit{}));

    // A new vertex at a NaN position is found nowhere: every channel stays 0, alpha too.
    ScalpMesh broken({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NAN, NAN, NAN}},
                     std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    const std::vector<float> colour(4 * 9, 1.0f);
    const std::vector<float> carried =
        projectVertexMap(colour, 4, *testkit::gridScalp(2, 2), broken, BoundsFit{});
    // Four channels per vertex put vertex 3 at offset 12; index 3 below is the alpha of vertex 0.
    EXPECT_EQ(std::vector<float>(carried.begin() + 12, carried.end()),
              (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(carried[3], 1.0f);
}

TEST(vertexCornerLocations, GivesEachVertexItsFirstCorner) {
    const ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, 9, 9}},
                         std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {1, 3, 2}});
    // A location holds a face and the weights of its second and third corners. Vertex 1 is also in
    // face 1, but face 0 comes first; vertex 4 is in no face and gets face -1.
    const std::vector<StrandRoot> locations = vertexCornerLocations(mesh);
    EXPECT_EQ(locations[1], (StrandRoot{0, 1, 0}));
    EXPECT_EQ(locations[2], (StrandRoot{0, 0, 1}));
    EXPECT_EQ(locations[3], (StrandRoot{1, 1, 0}));
    EXPECT_EQ(locations[4], (StrandRoot{-1, 0, 0}));
}

} // namespace
} // namespace velloran
