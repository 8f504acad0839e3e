/*
 * Checks the GuideSets a hierarchy hands out by level or by group: which guides they hold, in what
 * order, and what each record carries. Most of it starts from levels(), which mixes usable guides
 * with a one-point guide and one whose group does not exist. Records are flattened for the reader,
 * with widths already scaled and ancestors' attributes merged in, while the hierarchy keeps its
 * own values.
 */
#include "guides/GuideHierarchy.h"

#include "guides/tests/hierarchyFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using testkit::addTestGroup;
using testkit::addTestGuide;

// Keeps the order of the set, so the comparisons below check order as well as membership.
std::vector<uint64_t> idsOf(const GuideSet& set) {
    std::vector<uint64_t> ids;
    for (const Guide& g : set.guides)
        ids.push_back(g.id);
    return ids;
}

// Root groups 1 and 4, child group 2 under 1, grandchild group 3 under 2. Guide 11 has one
// point; guide 60 sits in an unknown group (level 0).
GuideHierarchy levels() {
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    addTestGroup(h, 2, "b", 1);
    addTestGroup(h, 3, "c", 2);
    addTestGroup(h, 4, "d");
    const std::vector<Vec3f> two{{0, 0, 0}, {0, 0, 1}};
    addTestGuide(h, 10, 1, two);
    addTestGuide(h, 11, 1, {{1, 0, 0}});
    addTestGuide(h, 40, 4, two);
    addTestGuide(h, 20, 2, two, 10);
    addTestGuide(h, 30, 3, {{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 1}}, 20);
    addTestGuide(h, 60, 9, two);
    return h;
}

TEST(GuideHierarchySets, LevelsAndGroupsTakeGuidesOfTwoPointsOrMore) {
    const GuideHierarchy h = levels();
    // Guide 11 drops out for its single point. Guide 60 is listed with the roots, although its
    // record asked for by group has level -1.
    EXPECT_EQ(idsOf(h.levelGuides(0)), (std::vector<uint64_t>{10, 40, 60}));
    EXPECT_EQ(idsOf(h.levelGuides(1)), (std::vector<uint64_t>{20}));
    EXPECT_EQ(idsOf(h.levelGuides(-1)), (std::vector<uint64_t>{30})) << "the deepest level";
    EXPECT_TRUE(h.levelGuides(7).guides.empty());
    EXPECT_EQ(idsOf(h.groupGuides(1)), (std::vector<uint64_t>{10}));
    EXPECT_TRUE(h.groupGuides(8).guides.empty());
    EXPECT_EQ(h.levelGuides(1).guides[0].level, 1);
    EXPECT_EQ(h.groupGuides(3).guides[0].level, 2);
    EXPECT_EQ(h.groupGuides(9).guides[0].level, -1) << "an unknown group";
    // With root groups alone the deepest level is 0, so -1 must give the same guides as 0 would.
    GuideHierarchy roots;
    addTestGroup(roots, 1, "a");
    addTestGuide(roots, 1, 1, {{0, 0, 0}, {1, 0, 0}});
    addTestGuide(roots, 2, 1, {{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(idsOf(roots.levelGuides(-1)), (std::vector<uint64_t>{1, 2}));
    EXPECT_TRUE(GuideHierarchy().levelGuides(-1).guides.empty());
}

TEST(GuideHierarchySets, RecordsCarryTheGuideWithScaledWidths) {
    GuideHierarchy h = levels();
    // The reference stays good because no guide is added after this.
    HierarchyGuide& g = *h.editGuide(10);
    g.root = {3, 0.25f, 0.5f};
    g.frameUp = {0, 1, 0};
    g.tube.shape = 1;
    g.tube.extraTwist = {0.5f, 0.25f};
    h.setWidthScale(2.0f);
    const GuideSet set = h.groupGuides(1);
    const Guide& record = set.guides.at(0);
    EXPECT_EQ(record.points, g.points);
    EXPECT_EQ(record.root, g.root);
    EXPECT_EQ(record.frameUp, g.frameUp);
    EXPECT_TRUE(record.hasTube);
    EXPECT_EQ(record.tube.shape, 1);
    // Both stored widths are 0.1, and the scale of 2 makes them 0.2 in the record only.
    EXPECT_EQ(record.tube.width, (std::vector<float>{0.2f, 0.2f}));
    EXPECT_EQ(record.tube.extraTwist, g.tube.extraTwist) << "the roll comes along";
    EXPECT_EQ(h.guide(10)->tube.width, (std::vector<float>{0.1f, 0.1f})) << "the hierarchy's own";
}

TEST(GuideHierarchySets, AttributesComeInheritedOrNotAtAll) {
    GuideHierarchy h = levels();
    EXPECT_TRUE(h.levelGuides(2).guides[0].attributes.empty());
    EXPECT_TRUE(h.levelGuides(2).guides[0].pointAttributes.empty());
    h.editGuide(10)->attributes = {{"clump", 0.2f}, {"curl", 1.0f}};
    h.editGuide(20)->attributes = {{"clump", 0.5f}};
    // Two values on guide 10 have to reach guide 30, two levels down with three points: 1 and 3
    // become 1, 2, 3.
    h.editGuide(10)->pointAttributes["width"] = {1.0f, 3.0f};
    const GuideSet set = h.levelGuides(2);
    const Guide& record = set.guides.at(0);
    // The nearest ancestor wins for each name by itself: clump is 0.5 from guide 20, while curl is
    // still found further up on guide 10.
    EXPECT_EQ(record.attributes, (std::map<std::string, float>{{"clump", 0.5f}, {"curl", 1.0f}}));
    EXPECT_EQ(record.pointAttributes.at("width"), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(h.levelGuides(0).guides.at(1).attributes.empty()) << "guide 40 has none";
}

} // namespace
} // namespace velloran
