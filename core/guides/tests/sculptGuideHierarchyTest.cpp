/*
 * Checks the conversion of a plain GuideSet into a GuideHierarchy with a single group, with and
 * without a scalp to derive on. Results are compared by guide id, by group and by hash.
 */
#include "guides/sculptGuideHierarchy.h"

#include "guides/GuideHierarchy.h"
#include "hierarchyFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// The ids are neither sorted nor consecutive and the point counts differ, so a mix-up of ids and
// positions would show.
GuideSet twoGuides() {
    GuideSet set;
    set.addGuide(7, testkit::curvedStrand(0.1f, 0.2f, 0.5f, 5));
    set.addGuide(3, testkit::curvedStrand(-0.3f, 0.1f, 0.5f, 4));
    return set;
}

TEST(sculptGuideHierarchy, HoldsTheGuidesUnderTheirIdsInOneRoundGroup) {
    GuideSet set = twoGuides();
    set.hasColor = true;
    set.color = {0.2f, 0.4f, 0.6f};
    const auto hierarchy = sculptGuideHierarchy(set, "", nullptr);
    ASSERT_EQ(hierarchy->groups.size(), 1u);
    EXPECT_EQ(hierarchy->groups[0].name, "sculpt");
    EXPECT_EQ(hierarchy->groups[0].color.y, 0.4f);
    for (const Guide& fed : set.guides) {
        const HierarchyGuide* guide = hierarchy->guide(fed.id);
        ASSERT_NE(guide, nullptr) << fed.id;
        EXPECT_EQ(guide->points.size(), fed.points.size());
        EXPECT_TRUE(guide->tube.isRound());
        EXPECT_EQ(guide->tube.width, (std::vector<float>{0.1f, 0.1f}));
    }
    // A given name is used as it is; the empty one above became "sculpt".
    EXPECT_EQ(sculptGuideHierarchy(set, "s1", nullptr)->groups[0].name, "s1");
}

TEST(sculptGuideHierarchy, DerivesOnAScalpWithTriangles) {
    const ScalpMesh scalp = testkit::flatScalp(1.0f);
    const GuideSet set = twoGuides();
    const auto onScalp = sculptGuideHierarchy(set, "s", &scalp);
    // Refreshing by hand must give the same hash as passing the scalp in.
    GuideHierarchy expected = *sculptGuideHierarchy(set, "s", nullptr);
    expected.refresh(&scalp);
    EXPECT_EQ(onScalp->hash(), expected.hash());
    // Shows that the scalp changes the hash, so the equality above is not trivial.
    EXPECT_NE(onScalp->hash(), sculptGuideHierarchy(set, "s", nullptr)->hash());
}

} // namespace
} // namespace velloran
