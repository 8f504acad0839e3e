/*
 * Checks how a level and a group name select guide ids: a non-empty name decides alone, otherwise
 * the level does, and level -1 with no name selects everything.
 */
#include "brush/groupGuideIds.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(groupGuideIds, ByGroupLevelOrEverything) {
    const GuideHierarchy hierarchy = brushtest::familyHierarchy();
    const std::vector<uint64_t> parents{1, 2, 3};
    const std::vector<uint64_t> children = hierarchy.guidesInGroup(hierarchy.groupId("children"));
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(groupGuideIds(hierarchy, 0, ""), parents);
    EXPECT_EQ(groupGuideIds(hierarchy, 1, ""), children);
    EXPECT_EQ(groupGuideIds(hierarchy, 5, "children"), children) << "a group wins over a level";
    // An unknown name gives an empty result and does not fall back to all guides, although the
    // level is -1.
    EXPECT_TRUE(groupGuideIds(hierarchy, -1, "nobody").empty());
    EXPECT_EQ(groupGuideIds(hierarchy, -1, "").size(), 6u);
    // The last argument lists hidden groups, whose guides are taken out of the selection.
    EXPECT_EQ(visibleGroupGuideIds(hierarchy, -1, "", {"children"}), parents);
}

} // namespace
} // namespace velloran
