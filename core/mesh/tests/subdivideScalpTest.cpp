/*
 * Checks subdivideScalp on small quad grids: how levels are limited, when an earlier result is
 * handed back and what a new one must contain. Comparing the shared pointers tells reuse from a
 * new mesh, while comparing points, triangles and attributes checks the contents. SubdivisionPlan
 * serves as the reference for point counts and positions. The parser for level texts is tested on
 * its own, without a mesh.
 */
#include "mesh/subdivideScalp.h"

#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"
#include "mesh/tests/cageFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran {
namespace {

// Both attributes are stored per triangle corner, hence three entries for each triangle. They give
// the reuse test UVs and a color set to compare on the refined meshes.
std::shared_ptr<const ScalpMesh> cageWithAttributes() {
    auto cage = std::make_shared<ScalpMesh>(testkit::quadGrid(2, 2));
    const std::size_t corners = 3 * cage->triangles().size();
    cage->setCornerUvs(std::vector<ScalpMesh::Uv>(corners, {0.5f, 0.5f}));
    cage->setColorSet("tint", std::vector<ScalpMesh::Color>(corners, {0.1f, 0.2f, 0.3f, 1.0f}));
    return cage;
}

TEST(SubdivideScalp, LevelsAreClampedAndZeroKeepsTheScalp) {
    const std::shared_ptr<const ScalpMesh> cage = cageWithAttributes();
    // With nothing to refine, the very pointer passed in comes back, not an equal copy.
    EXPECT_EQ(subdivideScalp(cage, -1), cage);
    EXPECT_EQ(subdivideScalp(cage, 0), cage);
    EXPECT_EQ(subdivideScalp(nullptr, 2), nullptr);
    const auto empty = std::make_shared<const ScalpMesh>();
    EXPECT_EQ(subdivideScalp(empty, 2), empty);

    // Level 5 is cut to 3, so the point count must be that of the level 3 plan.
    const std::shared_ptr<const ScalpMesh> refined = subdivideScalp(cage, 5);
    EXPECT_EQ(refined->refinedLevel(), 3);
    EXPECT_EQ(refined->cage(), cage);
    EXPECT_EQ(refined->points().size(), SubdivisionPlan::of(*cage, 3)->refinedPointCount);
}

TEST(SubdivideScalp, ReusesThePreviousResult) {
    const std::shared_ptr<const ScalpMesh> cage = cageWithAttributes();
    const std::shared_ptr<const ScalpMesh> first = subdivideScalp(cage, 2);
    // The last two arguments are an earlier scalp and the result refined from it. The same scalp
    // object at the same level yields that result itself.
    EXPECT_EQ(subdivideScalp(cage, 2, cage, first), first);
    // An equal copy of the scalp is another object: the points are refined again.
    const auto copy = std::make_shared<const ScalpMesh>(*cage);
    const std::shared_ptr<const ScalpMesh> again = subdivideScalp(copy, 2, cage, first);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->points(), first->points());
    EXPECT_EQ(again->cage(), copy);

    // Moving one point keeps the topology, so triangles, UVs and colors must equal the earlier
    // result's, while the points must match a full refinement of the moved cage.
    std::vector<Vec3f> points = cage->points();
    points[4].z = 1.0f;
    const auto moved = std::make_shared<const ScalpMesh>(cage->withPoints(points));
    const std::shared_ptr<const ScalpMesh> next = subdivideScalp(moved, 2, cage, first);
    EXPECT_NE(next, first);
    EXPECT_EQ(next->cage(), moved);
    EXPECT_EQ(next->points(), SubdivisionPlan::of(*moved, 2)->refinePoints(points));
    EXPECT_EQ(next->triangles(), first->triangles());
    EXPECT_EQ(next->cornerUvs(), first->cornerUvs());
    EXPECT_EQ(*next->colorSet("tint"), *first->colorSet("tint"));
    EXPECT_EQ(next->refinedLevel(), 2);

    // Another level, or a scalp of another topology, refines anew.
    EXPECT_EQ(subdivideScalp(cage, 1, cage, first)->refinedLevel(), 1);
    // 3 x 2 quads against the cage's 2 x 2: the earlier result must not be used, and the new mesh
    // must name the new cage.
    const auto other = std::make_shared<const ScalpMesh>(testkit::quadGrid(3, 2));
    EXPECT_EQ(subdivideScalp(other, 2, cage, first)->cage(), other);
}

TEST(SubdivideScalp, PlanForMatchesOnlyItsOwnRefinement) {
    const std::shared_ptr<const ScalpMesh> cage = cageWithAttributes();
    const std::shared_ptr<const ScalpMesh> refined = subdivideScalp(cage, 2);
    EXPECT_EQ(subdivisionPlanFor(*cage, *refined), SubdivisionPlan::of(*cage, 2));
    EXPECT_EQ(subdivisionPlanFor(*cage, *cage), nullptr);       // not refined
    EXPECT_EQ(subdivisionPlanFor(*refined, *refined), nullptr); // a refined cage

    // One point more than the plan produces, with level and face count carried over, must be
    // enough to get no plan.
    std::vector<Vec3f> points = refined->points();
    points.push_back({});
    ScalpMesh grown(points, refined->triangles());
    grown.setRefinement(2, refined->planFaceCount(), "");
    EXPECT_EQ(subdivisionPlanFor(*cage, grown), nullptr);
    ScalpMesh otherFaces = *refined;
    // Points and triangles are still those of the true refinement here, so only the values given
    // to setRefinement can break the match.
    otherFaces.setRefinement(2, 5, "");
    EXPECT_EQ(subdivisionPlanFor(*cage, otherFaces), nullptr);
}

TEST(SubdivideScalp, ParsesLevelTexts) {
    struct Case {
        std::string text;
        int fallback, expected;
    };
    // A single digit is clamped, so "9" gives 3. Texts such as "12", "Off" and " 2" are not
    // accepted as levels and yield the fallback, which is clamped too: "12" with fallback 7 gives
    // 3.
    const Case cases[] = {{"off", 2, 0}, {"0", 2, 0},  {"2", 0, 2}, {"9", 0, 3},
                          {"12", 1, 1},  {"", 2, 2},   {"", -1, 0}, {"12", 7, 3},
                          {"Off", 1, 1}, {" 2", 0, 0}, {"1", 3, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(parseSubdivisionLevel(c.text, c.fallback), c.expected)
            << "'" << c.text << "' " << c.fallback;
}

} // namespace
} // namespace velloran
