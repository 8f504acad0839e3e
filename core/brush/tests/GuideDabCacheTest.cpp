#include "brush/GuideDabCache.h"

#include "brush/BrushToolSettings.h"
#include "guides/GuideHierarchy.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Four primaries, roots at the corners of the unit square in x and z, each with a locked child.
GuideHierarchy corners() {
    GuideHierarchy guides;
    const uint32_t primary = guides.addGroup("primary", 0);
    const uint32_t children = guides.addGroup("children", primary);
    const Vec3f roots[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    for (const Vec3f& r : roots) {
        const uint64_t id = guides.addGuide(primary, {r, r + Vec3f{0, 1, 0}}, TubeSpec{});
        guides.lockGuide(guides.addChildGuide(children, id, {r, r + Vec3f{0, 0.5f, 0}}));
    }
    return guides;
}

TEST(GuideDabCache, GridsTheTargetsByRoot) {
    const GuideHierarchy guides = corners();
    GuideDabCache cache;
    cache.refresh(guides, BrushParams{});
    ASSERT_TRUE(cache.valid);
    ASSERT_EQ(cache.targets.size(), 4u);
    EXPECT_EQ(cache.cellOf, (std::vector<int32_t>{0, 7, 448, 455})) << "y has no extent";
    EXPECT_EQ(cache.cellStart.size(), 513u);
    EXPECT_EQ(cache.cellStart[512], 4);
    EXPECT_EQ(cache.cellTargets, (std::vector<int32_t>{0, 1, 2, 3}));
    cache.refreshBoxes(guides);
    EXPECT_EQ(cache.targetMax[3], (Vec3f{1, 1, 1}));
    EXPECT_EQ(cache.cellMin[455], (Vec3f{1, 0, 1}));
    EXPECT_GT(cache.cellMin[1].x, cache.cellMax[1].x) << "an empty cell has an empty box";
    EXPECT_EQ(cache.children.size(), 4u);
}

TEST(GuideDabCache, RebuildsOnlyWhenItNoLongerFits) {
    GuideHierarchy guides = corners();
    GuideDabCache cache;
    BrushParams brush;
    cache.refresh(guides, brush);
    cache.refreshBoxes(guides);
    cache.cellOf[0] = 1; // a mark a rebuild would clear
    cache.refresh(guides, brush);
    EXPECT_EQ(cache.cellOf[0], 1);
    brush.level = 1;
    cache.refresh(guides, brush);
    EXPECT_EQ(cache.targets.size(), 4u) << "the children now";
    EXPECT_EQ(cache.cellOf[0], 0);
    GuideHierarchy copy = guides;
    cache.refresh(copy, brush);
    EXPECT_EQ(cache.hierarchy, &copy);
}

TEST(GuideDabCache, InvalidateMarksTheGuidesAndTheirDescendants) {
    const GuideHierarchy guides = corners();
    GuideDabCache cache;
    cache.invalidate({guides.guides[0].id});
    EXPECT_FALSE(cache.valid) << "nothing on a cache not built";

    BrushParams brush;
    brush.level = -1; // parents and children
    cache.refresh(guides, brush);
    cache.refreshBoxes(guides);
    EXPECT_FALSE(cache.boxesDirty);
    const uint64_t parent = guides.guides[0].id;
    const uint64_t child = cache.children.at(parent)[0];
    cache.invalidate({parent});
    EXPECT_TRUE(cache.boxesDirty);
    EXPECT_TRUE(cache.targetDirty[cache.targetIndex.at(parent)]);
    EXPECT_TRUE(cache.targetDirty[cache.targetIndex.at(child)]);
    int dirty = 0;
    for (const bool d : cache.targetDirty)
        dirty += d ? 1 : 0;
    EXPECT_EQ(dirty, 2);

    cache.reset();
    EXPECT_FALSE(cache.valid);
    EXPECT_TRUE(cache.targets.empty());
    EXPECT_TRUE(cache.boxesDirty);
}

} // namespace
} // namespace velloran
