/*
 * Covers the ways guides enter a GuideHierarchy and change level: added singly, as children, from
 * a whole GuideSet, or moved when their group is promoted or demoted. A following child is held as
 * offsets against its parent's points, and refresh rebuilds its points from them. Tests that give
 * a guide a new parent therefore refresh before comparing, and allow a small tolerance for that
 * round trip.
 */
#include "guides/GuideHierarchy.h"

#include "guides/tests/editFixtures.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

using testkit::curvedStrand;
using testkit::EditFixture;
using testkit::pointsOf;

// The sizes are asserted first because the loop indexes b by the size of a. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void expectNear(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b, float tolerance) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(a[i].y, b[i].y, tolerance) << "point " << i;
        EXPECT_NEAR(a[i].z, b[i].z, tolerance) << "point " << i;
    }
}

TEST(GuideHierarchyAdding, GroupsAndPrimaries) {
    GuideHierarchy h;
    const uint32_t a = h.addGroup("", 0);
    const uint32_t b = h.addGroup("b", a);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(h.groupLevel(b), 1);
    // Asking for id 7 does not move the automatic ids past it: the next guide still gets 1.
    EXPECT_EQ(h.addGuide(a, curvedStrand(0, 0, 0, 4), {}, 7), 7u);
    EXPECT_EQ(h.addGuide(a, curvedStrand(0, 0, 0, 4), {}), 1u);
    const HierarchyGuide* g = h.guide(1);
    ASSERT_NE(g, nullptr);
    // No scalp has been given yet, so the root is on no face.
    EXPECT_EQ(g->root.face, -1);
    // frameUp lies across the root direction.
    const Vec3f along = normalized(g->points[1] - g->points[0]);
    EXPECT_NEAR(dot(g->frameUp, along), 0.0f, 1e-6f);
    EXPECT_NEAR(length(g->frameUp), 1.0f, 1e-6f);
}

// A child given no tube, or a tube without widths, starts at 0.35 of the parent's widths.
TEST(GuideHierarchyAdding, ChildWithoutTubeTakesTheParentsThinner) {
    EditFixture f;
    TubeSpec noWidths;
    noWidths.width.clear();
    // The shape is set so the test can see that a tube without widths is replaced whole: the child
    // ends with shape 0, not 1.
    noWidths.shape = 1;
    const uint64_t plain = f.h.addChildGuide(f.kids, 1, curvedStrand(-0.5f, 0.1f, 0.2f, 5));
    const uint64_t empty =
        f.h.addChildGuide(f.kids, 1, curvedStrand(-0.5f, 0.1f, 0.2f, 5), noWidths);
    for (const uint64_t id : {plain, empty}) {
        const HierarchyGuide* g = f.h.guide(id);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->tube.width.size(), 2u);
        // 0.35 of the parent's widths 0.2 and 0.1.
        EXPECT_FLOAT_EQ(g->tube.width[0], 0.07f);
        EXPECT_FLOAT_EQ(g->tube.width[1], 0.035f);
        EXPECT_EQ(g->tube.shape, 0);
        EXPECT_TRUE(g->followsParent());
        // There is one offset per point of the parent, whatever the child's own point count.
        EXPECT_EQ(g->offsets.size(), f.h.guide(1)->points.size());
    }
    TubeSpec given;
    given.width = {0.3f};
    // One width is enough to count as given: it is kept as it is, neither thinned nor extended to
    // two.
    const uint64_t thick = f.h.addChildGuide(f.kids, 1, curvedStrand(-0.5f, 0.1f, 0.2f, 5), given);
    EXPECT_EQ(f.h.guide(thick)->tube.width, std::vector<float>{0.3f});
}

// Guides turned into a set and added back keep the ids still free, widths (the groom scale
// cancels), attributes and roots.
TEST(GuideHierarchyAdding, GuideSetComesBackAsGuides) {
    EditFixture f;
    f.h.setWidthScale(2.0f);
    f.h.refresh(&f.scalp);
    const GuideSet set = f.h.levelGuides(0);
    ASSERT_EQ(set.guides.size(), 2u);

    GuideHierarchy back;
    const uint32_t group = back.addGroup("back", 0);
    back.setWidthScale(2.0f);
    // Takes id 2 beforehand, so the second guide of the set clashes and must get another id.
    back.addGuide(group, curvedStrand(0, 0, 0, 3), {}, 2);
    GuideSet withShort = set;
    // A guide of one point is skipped: it gets no entry in the returned ids, and id 50 stays
    // unused.
    withShort.addGuide(50, {{0, 0, 0}});
    const std::vector<uint64_t> ids = back.addGuidesFromSet(group, withShort, {});
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_NE(ids[1], 2u);
    EXPECT_EQ(back.guide(50), nullptr);
    for (std::size_t i = 0; i < 2; ++i) {
        // The fixture's primaries have ids 1 and 2, so i + 1 finds the original of the i-th
        // returned id.
        const HierarchyGuide& original = *f.h.guide(i + 1);
        const HierarchyGuide& copy = *back.guide(ids[i]);
        EXPECT_EQ(copy.tube.width, original.tube.width) << i;
        EXPECT_EQ(copy.attributes, original.attributes) << i;
        EXPECT_EQ(copy.pointAttributes, original.pointAttributes) << i;
        EXPECT_EQ(copy.root, original.root) << i;
        EXPECT_EQ(copy.points, original.points) << i;
    }
    EXPECT_THROW(back.addGuidesFromSet(99, set, {}), std::invalid_argument);
    // The unknown group is refused before anything is added: the count is still the one guide
    // added by hand plus the two from the set.
    EXPECT_EQ(back.guides.size(), 3u);
}

TEST(GuideHierarchyAdding, PromotingKeepsShapes) {
    EditFixture f;
    const std::vector<Vec3f> child = pointsOf(f.h, 10);
    const std::vector<Vec3f> grandchild = pointsOf(f.h, 13);

    // Level 2 re-attaches to the grandparent and keeps its shape.
    GuideHierarchy twice = f.h;
    twice.promoteGroup(f.grand);
    EXPECT_EQ(twice.group(f.grand)->parent, f.roots);
    EXPECT_EQ(twice.guide(13)->parent, 2u);
    twice.refresh(&f.scalp);
    expectNear(pointsOf(twice, 13), grandchild, 1e-4f);

    // Level 1 becomes primaries with their current points.
    f.h.promoteGroup(f.kids);
    EXPECT_EQ(f.h.groupLevel(f.kids), 0);
    // The group below moves up with its parent, from level 2 to 1.
    EXPECT_EQ(f.h.groupLevel(f.grand), 1);
    const HierarchyGuide& g = *f.h.guide(10);
    EXPECT_EQ(g.parent, 0u);
    EXPECT_TRUE(g.offsets.empty());
    // Exact equality holds without a refresh, because the current points are kept and not rebuilt
    // from offsets.
    EXPECT_EQ(g.points, child);
}

// Demoting a root group under its sibling attaches each guide to the nearest first point.
TEST(GuideHierarchyAdding, DemotingFollowsTheNearestGuide) {
    GuideHierarchy h;
    const uint32_t a = h.addGroup("a", 0);
    const uint32_t b = h.addGroup("b", 0);
    h.addGuide(b, curvedStrand(-0.5f, 0, 0, 4), {}, 1);
    h.addGuide(b, curvedStrand(0.5f, 0, 0, 4), {}, 2);
    h.addGuide(a, curvedStrand(0.4f, 0.1f, 0, 4), {}, 3);
    h.addGuide(a, curvedStrand(-0.3f, 0.1f, 0, 4), {}, 4);
    const std::vector<Vec3f> before = pointsOf(h, 3);
    h.demoteGroup(a, b);
    EXPECT_EQ(h.groupLevel(a), 1);
    // Guide 3 starts about 0.14 from guide 2 and 0.91 from guide 1; guide 4 starts about 0.22 from
    // guide 1 and 0.81 from guide 2.
    EXPECT_EQ(h.guide(3)->parent, 2u);
    EXPECT_EQ(h.guide(4)->parent, 1u);
    EXPECT_TRUE(h.guide(3)->followsParent());
    // Following children can be rebuilt without a scalp, since their points depend on the parent's
    // points and the offsets.
    h.refresh(nullptr);
    expectNear(pointsOf(h, 3), before, 1e-4f);
}

} // namespace
} // namespace velloran
