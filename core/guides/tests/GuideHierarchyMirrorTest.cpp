#include "guides/GuideHierarchy.h"

#include "guides/tests/editFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

using testkit::curvedStrand;
using testkit::pointsOf;

// Root group 1: guide 1 at x = -0.5 with children 5 (following) and 6 (locked), guide 2 at
// x = 0.5 with child 7, guide 3 on the plane x = 0 with child 8, and guide 4 of one point at
// x = -0.3. Children in group 2.
GuideHierarchy sides() {
    GuideHierarchy h;
    const uint32_t r = h.addGroup("r", 0);
    const uint32_t c = h.addGroup("c", r);
    h.addGuide(r, curvedStrand(-0.5f, 0, 0, 5), {}, 1);
    h.addGuide(r, curvedStrand(0.5f, 0, 0, 5), {}, 2);
    h.addGuide(r, curvedStrand(0.0f, 0.2f, 0, 5), {}, 3);
    h.addGuide(r, {{-0.3f, 0, 0}}, {}, 4);
    h.nextGuideId = 5;
    h.addChildGuide(c, 1, curvedStrand(-0.45f, 0.05f, 0, 5));
    h.addChildGuide(c, 1, curvedStrand(-0.55f, -0.05f, 0, 5));
    h.addChildGuide(c, 2, curvedStrand(0.55f, 0, 0, 5));
    h.addChildGuide(c, 3, curvedStrand(0.02f, 0.2f, 0, 5));
    h.lockGuide(6);
    h.setAttribute(1, "w", 2.0f);
    h.refresh(nullptr);
    return h;
}

std::vector<Vec3f> mirroredX(std::vector<Vec3f> points) {
    for (Vec3f& p : points)
        p.x = -p.x;
    return points;
}

TEST(GuideHierarchyMirror, MirrorAllKeepsOneSideAndCopiesItAcross) {
    GuideHierarchy h = sides();
    const GuideHierarchy before = h;
    const std::vector<uint64_t> created = h.mirrorAll(0, 0.0f, false);
    ASSERT_EQ(created.size(), 3u);
    for (const uint64_t gone : {2u, 7u})
        EXPECT_EQ(h.guide(gone), nullptr) << gone;
    for (const uint64_t kept : {1u, 3u, 4u, 5u, 6u, 8u})
        EXPECT_NE(h.guide(kept), nullptr) << kept;
    EXPECT_EQ(h.childGuides(3), std::vector<uint64_t>{8});

    const HierarchyGuide& copy = *h.guide(created[0]);
    EXPECT_EQ(copy.parent, 0u);
    EXPECT_EQ(copy.points, mirroredX(pointsOf(before, 1)));
    EXPECT_EQ(copy.attributes.at("w"), 2.0f);
    EXPECT_EQ(copy.frameUp.x, -before.guide(1)->frameUp.x);
    EXPECT_EQ(copy.frameUp.z, before.guide(1)->frameUp.z);

    // Children follow the copy; the locked one is locked there too.
    const HierarchyGuide& following = *h.guide(created[1]);
    const HierarchyGuide& locked = *h.guide(created[2]);
    EXPECT_EQ(following.parent, created[0]);
    EXPECT_EQ(locked.parent, created[0]);
    EXPECT_FALSE(following.locked);
    EXPECT_EQ(following.offsets.size(), 5u);
    EXPECT_TRUE(locked.locked);
    EXPECT_TRUE(locked.offsets.empty());
    EXPECT_EQ(locked.points, mirroredX(pointsOf(before, 6)));

    h.refresh(nullptr);
    const std::vector<Vec3f> derived = pointsOf(h, created[1]);
    const std::vector<Vec3f> expected = mirroredX(pointsOf(before, 5));
    ASSERT_EQ(derived.size(), expected.size());
    for (std::size_t i = 0; i < derived.size(); ++i)
        EXPECT_NEAR(length(derived[i] - expected[i]), 0.0f, 1e-4f) << i;

    // Again: the copies lie on the dropped side and are made afresh, same shapes.
    const std::vector<uint64_t> again = h.mirrorAll(0, 0.0f, false);
    ASSERT_EQ(again.size(), 3u);
    for (const uint64_t id : created)
        EXPECT_EQ(h.guide(id), nullptr) << id;
    EXPECT_NE(again[0], created[0]);
    EXPECT_EQ(h.guide(again[0])->points, copy.points);
    EXPECT_EQ(h.guides.size(), 9u);
}

// mirrorGroup copies every kept primary, one-point ones included, and no children.
TEST(GuideHierarchyMirror, MirrorGroupCopiesPrimariesOnly) {
    GuideHierarchy h = sides();
    const std::vector<uint64_t> created = h.mirrorGroup(1, 0, 0.0f, false);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(h.guide(created[1])->points, (std::vector<Vec3f>{{0.3f, 0, 0}}));
    EXPECT_TRUE(h.childGuides(created[0]).empty());
    EXPECT_EQ(h.guide(2), nullptr);
    EXPECT_EQ(h.guide(7), nullptr);
}

TEST(GuideHierarchyMirror, PlaneSideAndMirroredPoints) {
    HierarchyGuide g;
    EXPECT_EQ(g.planeSide(0, 0.0f), 0);
    g.points = {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 4.0f}};
    EXPECT_EQ(g.planeSide(0, 0.0f), 1);
    EXPECT_EQ(g.planeSide(1, 2.5f), -1);
    // Within (length 1 + largest coordinate 3) x 1e-5 of the plane.
    EXPECT_EQ(g.planeSide(2, 3.0f + 3e-5f), 0);
    EXPECT_EQ(g.planeSide(2, 3.0f + 1e-4f), -1);
    EXPECT_EQ(mirroredPoints(g, 1, 0.5f),
              (std::vector<Vec3f>{{1.0f, -1.0f, 3.0f}, {1.0f, -1.0f, 4.0f}}));
}

} // namespace
} // namespace velloran
