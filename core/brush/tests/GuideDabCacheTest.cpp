/*
 * Tests a cache that sorts the guides a brush can touch into a grid of cells and keeps their
 * boxes, the links from parents to children and the positions of whole guide trees. The calls have
 * an order: refresh builds targets and cells for one hierarchy and brush, refreshBoxes then fills
 * the boxes, invalidate marks named guides dirty, and reset empties the cache. The cache is bound
 * to the hierarchy object it was built from, so an equal copy does not count as the same one.
 */
#include "brush/GuideDabCache.h"

#include "brush/BrushToolSettings.h"
#include "guides/GuideHierarchy.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velloran {
namespace {

// Four primaries, roots at the corners of the unit square in x and z, each with a locked child.
GuideHierarchy corners() {
    GuideHierarchy guides;
    const uint32_t primary = guides.addGroup("primary", 0);
    const uint32_t children = guides.addGroup("children", primary);
    const Vec3f roots[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    for (const Vec3f& r : roots) {
        // The parent goes in first because addChildGuide needs the id that addGuide returns. Both
        // start at the same root, the child being half as tall.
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
    // The grid has 8 cells a side, numbered x + 8 * (y + 8 * z). Root (1, 0, 0) falls in x cell 7,
    // giving 7; root (0, 0, 1) in z cell 7, giving 7 * 64 = 448; root (1, 0, 1) gives 448 + 7 =
    // 455.
    EXPECT_EQ(cache.cellOf, (std::vector<int32_t>{0, 7, 448, 455})) << "y has no extent";
    // One start for each of the 512 cells plus a closing one, so cell c owns the entries from
    // cellStart[c] up to cellStart[c + 1]. The last start therefore equals the number of targets.
    EXPECT_EQ(cache.cellStart.size(), 513u);
    EXPECT_EQ(cache.cellStart[512], 4);
    EXPECT_EQ(cache.cellTargets, (std::vector<int32_t>{0, 1, 2, 3}));
    cache.refreshBoxes(guides);
    // Boxes cover whole guides and not just roots: target 3 is rooted at (1, 0, 1) and its tip
    // lifts the maximum y to 1.
    EXPECT_EQ(cache.targetMax[3], (Vec3f{1, 1, 1}));
    EXPECT_EQ(cache.cellMin[455], (Vec3f{1, 0, 1}));
    EXPECT_GT(cache.cellMin[1].x, cache.cellMax[1].x) << "an empty cell has an empty box";
    // The links are kept for all four parents although the children are not targets at this brush
    // level.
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
    // The level decides which guides are targets, so changing it must rebuild; the mark in cellOf
    // goes back to 0 as proof.
    cache.refresh(guides, brush);
    EXPECT_EQ(cache.targets.size(), 4u) << "the children now";
    EXPECT_EQ(cache.cellOf[0], 0);
    GuideHierarchy copy = guides;
    // The copy has equal contents but another address, and the cache has to follow the object it
    // is now given.
    cache.refresh(copy, brush);
    EXPECT_EQ(cache.hierarchy, &copy);
}

TEST(GuideDabCache, InvalidateMarksTheGuidesAndTheirDescendants) {
    const GuideHierarchy guides = corners();
    GuideDabCache cache;
    // The cache has no targets or links yet, so this call must cope with an id it cannot look up
    // and must not make the cache look built.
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
    // Dirty flags are indexed by position among the targets, not by guide id, hence the lookup
    // through targetIndex.
    EXPECT_TRUE(cache.targetDirty[cache.targetIndex.at(parent)]);
    EXPECT_TRUE(cache.targetDirty[cache.targetIndex.at(child)]);
    int dirty = 0;
    for (const bool d : cache.targetDirty)
        dirty += d ? 1 : 0;
    // Of the 8 targets only the parent and its one child are marked; the other three families keep
    // their boxes.
    EXPECT_EQ(dirty, 2);

    cache.reset();
    EXPECT_FALSE(cache.valid);
    EXPECT_TRUE(cache.targets.empty());
    EXPECT_TRUE(cache.boxesDirty);
}

// Primaries 1..3 on a plane, following children 10 + p, and a grandchild 20 under child 10.
GuideHierarchy threeLevels(const ScalpMesh& plane) {
    GuideHierarchy guides;
    const uint32_t primary = guides.addGroup("primary", 0);
    const uint32_t children = guides.addGroup("children", primary);
    const uint32_t grandchildren = guides.addGroup("grandchildren", children);
    for (uint64_t p = 1; p <= 3; ++p) {
        const float x = 0.3f * static_cast<float>(p) - 0.6f;
        // The ids 1 to 3 are given explicitly, so later lines can name guides by number. The roots
        // lie at x = -0.3, 0 and 0.3.
        guides.addGuide(primary, {{x, 0, 0}, {x, 0.5f, 0.1f}, {x, 1, 0.3f}}, TubeSpec{}, p);
    }
    for (uint64_t p = 1; p <= 3; ++p) {
        const float x = 0.3f * static_cast<float>(p) - 0.55f;
        // Children take the next free ids, 4, 5 and 6, so the child of primary p has id p + 3. The
        // expected values further down rely on this.
        EXPECT_EQ(guides.addChildGuide(children, p, {{x, 0, 0.05f}, {x, 0.5f, 0.15f}}), 4 + p - 1);
    }
    // Hangs under guide 4 and receives id 7, which makes 1, 4, 7 the one tree that is three levels
    // deep.
    guides.addChildGuide(grandchildren, 4, {{-0.27f, 0, 0.07f}, {-0.27f, 0.4f, 0.2f}});
    guides.refresh(&plane);
    return guides;
}

TEST(GuideDabCache, TreePositionsReDeriveAsRefreshGuideTreesDoes) {
    const auto plane = brushtest::flatPlane();
    const GuideHierarchy original = threeLevels(*plane);
    GuideDabCache cache;
    std::vector<std::size_t> positions;
    EXPECT_FALSE(cache.treePositions(original, {1}, positions)) << "not built";
    cache.refresh(original, BrushParams{});
    for (const std::vector<uint64_t>& ids :
         {std::vector<uint64_t>{1}, {3, 1}, {4}, {2, 99}, std::vector<uint64_t>{}}) {
        // The same positions vector is passed for each id list, so the call has to replace its
        // contents; leftovers would show up in reached. The list {3, 1} names its trees out of
        // order, 99 exists nowhere and the empty list must still succeed.
        ASSERT_TRUE(cache.treePositions(original, ids, positions));
        std::vector<uint64_t> reached;
        int level = 0;
        for (const std::size_t p : positions) {
            reached.push_back(original.guides[p].id);
            const int next = original.groupLevel(original.guides[p].group);
            EXPECT_GE(next, level) << "parents before children";
            level = next;
        }
        // Positions come ordered by level, not by id, so both sides are sorted before they are
        // compared.
        std::sort(reached.begin(), reached.end());
        std::vector<uint64_t> expected;
        for (const uint64_t id : ids)
            if (id == 1)
                expected.insert(expected.end(), {1, 4, 7});
            else if (id == 4)
                expected.insert(expected.end(), {4, 7});
            else if (id != 99)
                expected.insert(expected.end(), {id, id + 3});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(reached, expected);

        // The primaries moved first, so the re-derivation shows in every descendant.
        GuideHierarchy viaTrees = original;
        // Only primaries are moved. For {4} nothing moves, and 99 finds no guide and is skipped.
        for (const uint64_t id : ids)
            if (const HierarchyGuide* g = viaTrees.guide(id); g && g->parent == 0) {
                std::vector<Vec3f> points = g->points;
                points.back().x += 0.2f;
                viaTrees.setPoints(id, points);
            }
        // Copied after the move and before either refresh, so both start from the same state.
        // Positions found in the original stay valid here because copying keeps the order of the
        // guides.
        GuideHierarchy viaCache = viaTrees;
        viaTrees.refreshGuideTrees(plane.get(), ids);
        viaCache.refreshInOrder(positions, plane.get());
        for (std::size_t g = 0; g < original.guides.size(); ++g)
            EXPECT_EQ(viaCache.guides[g].points, viaTrees.guides[g].points)
                << "guide " << original.guides[g].id;
        EXPECT_EQ(viaCache.hash(), viaTrees.hash());
    }

    GuideHierarchy copy = original;
    EXPECT_FALSE(cache.treePositions(copy, {1}, positions)) << "built for another hierarchy";
    GuideHierarchy twice = original;
    // The duplicate gives id 1 two positions, so one id no longer leads to one guide and
    // treePositions has to decline even though the cache was just refreshed for this hierarchy.
    twice.guides.push_back(twice.guides[0]);
    twice.rebuildIndex();
    cache.refresh(twice, BrushParams{});
    EXPECT_FALSE(cache.treePositions(twice, {1}, positions)) << "an id named twice";
}

} // namespace
} // namespace velloran
