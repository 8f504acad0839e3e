/*
 * Checks that followScalp gives new points only to the guides named in a GuideSet and leaves the
 * rest as they were, bit for bit, even a child of the moved guide.
 */
#include "guides/GuideHierarchy.h"

#include "hierarchyFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using testkit::addTestChild;
using testkit::addTestGroup;
using testkit::addTestGuide;
using testkit::curvedStrand;

TEST(GuideHierarchyFollowScalp, ReshapesAndRederivesOnlyTheMovedGuides) {
    const ScalpMesh scalp = testkit::flatScalp(1.0f);
    GuideHierarchy h;
    addTestGroup(h, 1, "primaries");
    addTestGroup(h, 2, "children", 1);
    addTestGuide(h, 1, 1, curvedStrand(0.1f, 0.1f, 0, 5));
    addTestGuide(h, 2, 1, curvedStrand(-0.4f, 0.2f, 0, 5));
    addTestChild(h, 3, 2, 1, 0.05f, 0.0f);
    h.refresh(&scalp);
    // Copied after refresh, so that a later difference can come only from followScalp and not from
    // the first rooting.
    const GuideHierarchy before = h;

    GuideSet moved;
    moved.addGuide(1, curvedStrand(0.1f, 0.1f, 0, 5, 0.9f));
    moved.addGuide(2, {Vec3f{0, 0, 0}});
    // No guide 77 exists in the hierarchy; the entry must be skipped, not added as a new guide.
    moved.addGuide(77, curvedStrand(0, 0, 0, 5));
    h.followScalp(moved, &scalp);

    EXPECT_EQ(h.guide(1)->points.size(), moved.guides[0].points.size());
    EXPECT_NEAR(h.guide(1)->points.back().z, moved.guides[0].points.back().z, 1e-5f);
    EXPECT_TRUE(testkit::sameBits(h.guide(2)->points, before.guide(2)->points))
        << "a one-point guide moves nothing";
    EXPECT_TRUE(testkit::sameBits(h.guide(3)->points, before.guide(3)->points))
        << "only the listed guides are derived again";
    EXPECT_EQ(h.guide(77), nullptr);
    EXPECT_NE(h.hash(), before.hash());

    // An empty set must change nothing that the hash covers.
    GuideHierarchy untouched = before;
    untouched.followScalp(GuideSet{}, &scalp);
    EXPECT_EQ(untouched.hash(), before.hash());
}

} // namespace
} // namespace velloran
