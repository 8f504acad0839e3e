/*
 * Checks the mask that freezes guides through a per-guide attribute, where 0 means free and 1
 * frozen. Soloing writes a value to each guide, so the listed guides and their descendants come
 * out at 0 and the others at 1. Painting the attribute goes through the same states but also
 * reports whether anything changed, and an empty id list drops the mask altogether.
 */
#include "brush/freezeMask.h"

#include "brushFixtures.h"
#include "guides/GuideHierarchy.h"

#include <gtest/gtest.h>

#include <map>

namespace velloran {
namespace {

using brushtest::familyHierarchy;

// Guide id to its own "freeze" value, -1 without one.
std::map<uint64_t, float> masks(const GuideHierarchy& guides) {
    std::map<uint64_t, float> out;
    for (const HierarchyGuide& guide : guides.guides) {
        const auto it = guide.attributes.find("freeze");
        // The value -1 lies outside the mask's own 0 and 1, so a guide without the attribute
        // cannot be mistaken for a free one.
        out[guide.id] = it == guide.attributes.end() ? -1.0f : it->second;
    }
    return out;
}

uint64_t childOf(const GuideHierarchy& guides, uint64_t parent) {
    for (const HierarchyGuide& guide : guides.guides)
        if (guide.parent == parent)
            return guide.id;
    // Zero stands for no child found, since guides without a parent carry 0 in that field and it
    // is no guide's id.
    return 0;
}

TEST(freezeMask, SoloingFreesTheGuidesAndTheirDescendantsAndFreezesTheRest) {
    GuideHierarchy guides = familyHierarchy();
    const uint64_t child1 = childOf(guides, 1);
    const uint64_t child2 = childOf(guides, 2);
    ASSERT_NE(child1, 0u);
    soloGuides(guides, {1}, "freeze");
    std::map<uint64_t, float> expected;
    for (const HierarchyGuide& guide : guides.guides)
        expected[guide.id] = guide.id == 1 || guide.id == child1 ? 0.0f : 1.0f;
    EXPECT_EQ(masks(guides), expected);
    EXPECT_EQ(masks(guides)[child2], 1.0f) << "the children of other guides freeze";

    GuideHierarchy unknown = familyHierarchy();
    // An id that matches no guide frees nothing, so the whole hierarchy ends up frozen instead of
    // the call being ignored.
    soloGuides(unknown, {99}, "freeze");
    for (const auto& [id, value] : masks(unknown))
        EXPECT_EQ(value, 1.0f) << id;
}

TEST(freezeMask, PaintAttributeTellsWhetherAnythingChanged) {
    GuideHierarchy guides = familyHierarchy();
    EXPECT_FALSE(paintAttribute(guides, {}, "freeze")) << "no mask to drop";
    EXPECT_TRUE(paintAttribute(guides, {2}, "freeze"));
    EXPECT_FALSE(paintAttribute(guides, {2}, "freeze")) << "the same ids again";
    EXPECT_TRUE(paintAttribute(guides, {3}, "freeze"));
    // Guide 3 was free after the call before, so it goes from 0 to 1 and the call counts as a
    // change even though 99 does not exist.
    EXPECT_TRUE(paintAttribute(guides, {99}, "freeze")) << "freezes guide 3 too";
    for (const auto& [id, value] : masks(guides))
        EXPECT_EQ(value, 1.0f) << id;
    // Dropping removes the attribute itself, so the values read back as -1 and not as 0.
    EXPECT_TRUE(paintAttribute(guides, {}, "freeze"));
    for (const auto& [id, value] : masks(guides))
        EXPECT_EQ(value, -1.0f) << id;
}

TEST(freezeMask, DroppingAnAbsentAttributeChangesNothing) {
    GuideHierarchy guides = familyHierarchy();
    // An unrelated attribute is set first to show that dropping an absent name leaves the others
    // in place.
    guides.setAttribute(1, "clump", 0.5f);
    EXPECT_FALSE(dropGuideAttribute(guides, "freeze"));
    EXPECT_EQ(guides.attributeNames(), std::vector<std::string>{"clump"});
    EXPECT_TRUE(dropGuideAttribute(guides, "clump"));
    EXPECT_TRUE(guides.attributeNames().empty());
}

} // namespace
} // namespace velloran
