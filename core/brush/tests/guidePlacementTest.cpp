/*
 * Places guides on flat scalps and reads them back from the hierarchy to check shape, parent, tube
 * and attributes. A guide takes its shape from the length and segments of the placement, from
 * neighbouring guides when matching is on, or from a drawn stroke. The fixtures are upright guides
 * of height 0.4 on a plane, so an expected height or count follows from simple arithmetic. Refused
 * placements are checked by the exact text they throw.
 */
#include "brush/guidePlacement.h"

#include "brush/BrushToolSettings.h"
#include "brushFixtures.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

using brushtest::flatPlane;

// A plane at height y, facing +y.
std::shared_ptr<const ScalpMesh> planeAt(float y) {
    // The triangles are wound so that their normals point to +y: for (0, 2, 1) the edges (2, 0, 2)
    // and (2, 0, 0) have the cross product (0, 4, 0). Reversing the winding would turn the plane
    // over.
    std::vector<Vec3f> points{{-1, y, -1}, {1, y, -1}, {1, y, 1}, {-1, y, 1}};
    std::vector<ScalpMesh::Triangle> triangles{{0, 2, 1}, {0, 3, 2}};
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// Turns matching off, so that the length and segment count given here decide the shape even when
// the group already holds guides.
GuidePlacement standing(float length, int32_t segments) {
    GuidePlacement placement;
    placement.matchNeighbors = false;
    placement.length = length;
    placement.segments = segments;
    return placement;
}

// An upright guide of `count` points and height 0.4 rooted at (x, 0, z).
std::vector<Vec3f> upright(float x, float z, int count) {
    std::vector<Vec3f> points;
    // The last point has i = count - 1 and so sits at exactly 0.4; count must be at least 2 or the
    // division is by zero.
    for (int i = 0; i < count; ++i)
        points.push_back({x, 0.4f * static_cast<float>(i) / static_cast<float>(count - 1), z});
    return points;
}

TEST(guidePlacement, AStandingGuideRisesAlongTheNormal) {
    const auto scalp = planeAt(1.0f);
    GuideHierarchy guides;
    const SurfacePoint at = scalp->closestPoint({0, 2, 0}, 10.0f);
    ASSERT_GE(at.location.face, 0);
    // Four segments need five points; a length of 2 from the plane at y = 1 puts them 0.5 apart,
    // from 1 up to 3.
    const uint64_t id = placeGuide(guides, *scalp, standing(2.0f, 4), at);
    const HierarchyGuide* guide = guides.guide(id);
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(guide->points.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(guide->points[i].y, 1.0f + 0.5f * static_cast<float>(i), 1e-5f) << i;
    EXPECT_EQ(guides.group(guide->group)->name, "primary");

    // The position is still on the plane; the negative face alone makes the placement throw.
    SurfacePoint off = at;
    off.location.face = -1;
    EXPECT_EQ(brushtest::thrownMessage([&] { placeGuide(guides, *scalp, standing(1, 1), off); }),
              "placeGuide: not a point on the scalp");
}

TEST(guidePlacement, MatchingCopiesTheNeighboursMeanShapeAndAttributes) {
    const auto plane = flatPlane();
    GuideHierarchy guides;
    const uint32_t primary = guides.addGroup("primary", 0);
    const uint64_t a = guides.addGuide(primary, upright(0.5f, 0, 10), TubeSpec{});
    const uint64_t b = guides.addGuide(primary, upright(-0.5f, 0, 10), TubeSpec{});
    // The third guide has 11 points and no clump value. The point count averages over the three
    // guides, (10 + 10 + 11) / 3, while clump averages over the two that carry it, (1 + 0) / 2 =
    // 0.5; counting the third as zero would give 0.33.
    guides.addGuide(primary, upright(0, 0.5f, 11), TubeSpec{});
    guides.setAttribute(a, "clump", 1.0f);
    guides.setAttribute(b, "clump", 0.0f);
    guides.refresh(plane.get());
    GuidePlacement placement;
    const uint64_t id = placeGuide(guides, *plane, placement, plane->closestPoint({0, 0, 0}, 1.0f));
    const HierarchyGuide* guide = guides.guide(id);
    EXPECT_EQ(guide->points.size(), 10u) << "a mean of 10.33 points rounds to 10";
    EXPECT_NEAR(guide->points.back().y, 0.4f, 1e-4f);
    EXPECT_NEAR(guide->attributes.at("clump"), 0.5f, 1e-6f) << "over the carriers alone";
}

TEST(guidePlacement, AChildGroupsFirstGuideFollowsTheParentGroup) {
    const auto plane = flatPlane();
    GuideHierarchy guides;
    const uint32_t primary = guides.addGroup("primary", 0);
    // Its root is 0.2 from the placement point and the next guide's is 0.8 away, so this one must
    // become the parent.
    const uint64_t near = guides.addGuide(primary, upright(0.2f, 0, 5), TubeSpec{});
    guides.addGuide(primary, upright(-0.8f, 0, 5), TubeSpec{});
    guides.addGroup("primary_children", primary);
    guides.refresh(plane.get());
    GuidePlacement placement;
    // The child group is still empty, so there are no neighbours of its own to match and the shape
    // comes from the parent group. Only the shape carries over: the tube stays the placement's and
    // no attributes are copied.
    placement.group = "primary_children";
    placement.segments = 3;
    const uint64_t id = placeGuide(guides, *plane, placement, plane->closestPoint({0, 0, 0}, 1.0f));
    const HierarchyGuide* child = guides.guide(id);
    EXPECT_EQ(child->parent, near);
    EXPECT_EQ(child->tube.width, placementTube(guides, placement).width) << "not matched";
    EXPECT_NEAR(child->points.back().y, 0.4f, 1e-4f) << "the parent guides' shape";
    EXPECT_TRUE(child->attributes.empty());

    // Here the parent group exists but holds no guides, so the child has nothing to attach to and
    // the placement throws.
    GuideHierarchy orphan;
    const uint32_t root = orphan.addGroup("primary", 0);
    orphan.addGroup("primary_children", root);
    EXPECT_EQ(brushtest::thrownMessage([&] {
                  placeGuide(orphan, *plane, placement, plane->closestPoint({0, 0, 0}, 1.0f));
              }),
              "no parent guides to attach a child to in the parent group");
}

TEST(guidePlacement, ADragKeepsRootsAtLeastTheSpacingApart) {
    const auto plane = flatPlane();
    struct Case {
        float spacing;
        std::vector<Vec3f> stroke;
        std::size_t placed;
    };
    // With spacing 0.25 the point at 0 is placed, 0.25 is exactly far enough, 0.3 is too near 0.25
    // and 0.1 too near 0, which leaves 2. With spacing 0 nothing is refused, not even the repeated
    // point, so 3 are placed.
    const std::vector<Case> cases = {
        {0.25f, {{0, 0, 0}, {0.25f, 0, 0}, {0.3f, 0, 0}, {0.1f, 0, 0}}, 2},
        {0.0f, {{0, 0, 0}, {0, 0, 0}, {0.1f, 0, 0}}, 3},
    };
    for (const Case& c : cases) {
        GuideHierarchy guides;
        GuidePlacement placement = standing(0.5f, 2);
        placement.spacing = c.spacing;
        EXPECT_EQ(placeGuidesSpaced(guides, *plane, placement, c.stroke).size(), c.placed)
            << c.spacing;
    }
    GuideHierarchy guides;
    GuidePlacement placement = standing(0.5f, 2);
    placement.spacing = 0.25f;
    placeGuidesSpaced(guides, *plane, placement, {{0, 0, 0}});
    // The point at 0.2 is closer than 0.25 to the root placed by the call before; the point at 0.5
    // is clear of it.
    EXPECT_EQ(placeGuidesSpaced(guides, *plane, placement, {{0.2f, 0, 0}, {0.5f, 0, 0}}).size(), 1u)
        << "roots already in the group block too";
}

TEST(guidePlacement, DrawingSnapsTheRootAndResamplesTheStroke) {
    const auto plane = flatPlane();
    GuideHierarchy guides;
    GuidePlacement placement = standing(0.5f, 4);
    // The stroke starts 0.2 above the plane. Its root is moved down first and the result then
    // resampled, so four segments over a height of 1 put point 2 at 0.5; resampling the raw stroke
    // would put it at 0.6. The length of 0.5 in the placement plays no part.
    const uint64_t id = drawGuide(guides, *plane, placement, {{0.1f, 0.2f, 0}, {0.1f, 1.0f, 0}});
    const HierarchyGuide* guide = guides.guide(id);
    ASSERT_EQ(guide->points.size(), 5u);
    EXPECT_NEAR(guide->points[0].y, 0.0f, 1e-6f) << "the root moves onto the scalp";
    EXPECT_NEAR(guide->points[2].y, 0.5f, 1e-5f);
    EXPECT_NEAR(guide->points[4].y, 1.0f, 1e-5f);

    const ScalpMesh empty;
    // A single point has no length, and 0.00005 is still too short to count as a stroke.
    const std::pair<std::vector<Vec3f>, const char*> failures[] = {
        {{{0, 0, 0}}, "drawGuide: draw a longer stroke"},
        {{{0, 0, 0}, {0, 0.00005f, 0}}, "drawGuide: draw a longer stroke"},
    };
    for (const auto& [stroke, message] : failures)
        EXPECT_EQ(brushtest::thrownMessage([&] { drawGuide(guides, *plane, placement, stroke); }),
                  message);
    // The stroke is long enough, so the error comes from the empty mesh, which has no surface to
    // snap the root to.
    EXPECT_EQ(brushtest::thrownMessage([&] {
                  drawGuide(guides, empty, placement, {{0, 0, 0}, {0, 1, 0}});
              }),
              "drawGuide: the stroke does not start on the scalp");
}

TEST(guidePlacement, ThePlacementTubeTakesTheWidthScaleAndItsNamedShape) {
    GuideHierarchy guides;
    guides.setWidthScale(2.0f);
    GuidePlacement placement;
    placement.tube.width = {0.2f, 0.4f};
    placement.tubeShape = "ribbon";
    // Widths are divided by the hierarchy's width scale: 0.2 / 2 = 0.1 and 0.4 / 2 = 0.2.
    const TubeSpec tube = placementTube(guides, placement);
    EXPECT_EQ(tube.width, (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(tube.shape, 1);
    placement.tubeShape = "nothing like it";
    EXPECT_EQ(placementTube(guides, placement).shape, 0) << "a name the library lacks";
}

} // namespace
} // namespace velloran
