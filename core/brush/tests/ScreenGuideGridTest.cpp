/*
 * Tests a grid over the screen that answers which point lists pass near a pixel. The constructor
 * projects each list through the view and records the list's index in the cells its points fall
 * in; guidesNear then collects indices from the cells around a position. Lists that are null or
 * wholly behind the camera are skipped but keep their index. The concurrent test rebuilds the
 * expected cells by brute force and then demands identical grids at other thread counts.
 */
#include "brush/ScreenGuideGrid.h"

#include "brushFixtures.h"

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace velloran {
namespace {

TEST(ScreenGuideGrid, ListsThatDoNotProjectMakeAnEmptyGrid) {
    const ToolView view = brushtest::frontView();
    const std::vector<Vec3f> behind{{0, 0, 9}, {0, 1, 9}};
    const ScreenGuideGrid grid(view, {&behind, nullptr}, 24.0f);
    // With nothing projected there are no bounds to lay cells over, so there are no columns and a
    // query has to return before it looks up a cell.
    EXPECT_EQ(grid.columns, 0);
    EXPECT_TRUE(grid.guidesNear(32, 32, 100).empty());

    const std::vector<Vec3f> a{{0, 0, 0}, {0.01f, 0, 0}}, b{{0.8f, 0.8f, 0}};
    const ScreenGuideGrid two(view, {&a, &behind, &b}, 1.0f);
    // List 0 has two points close together but is returned once. With the wider radius the result
    // is 0 and 2: indices refer to the lists as passed, so the skipped list 1 leaves a gap.
    EXPECT_EQ(two.guidesNear(32, 32, 0.5f), (std::vector<uint32_t>{0}));
    EXPECT_EQ(two.guidesNear(32, 32, 64.0f), (std::vector<uint32_t>{0, 2}));
    EXPECT_TRUE(two.guidesNear(-100, -100, 2.0f).empty());
}

// 3,000 lists of 1 to 40 points, some null, empty, behind the camera or partly so, built at 1, 2
// and 8 threads: every cell lists, once each and ascending, exactly the lists with a kept point
// in it, and the grids are field for field the same.
TEST(ConcurrentScreenGuideGrid, EveryCellListsItsListsOnceAtAnyThreadCount) {
    const ToolView view = brushtest::frontView();
    const std::vector<Vec3f> scattered = brushtest::randomPoints(60000, 11, 1.2f);
    // Sized up front because lists keeps pointers to its elements, which growth would leave
    // dangling.
    std::vector<std::vector<Vec3f>> storage(3000);
    std::vector<const std::vector<Vec3f>*> lists;
    std::size_t used = 0;
    for (std::size_t j = 0; j < storage.size(); ++j) {
        // List 1 gets 1 + 13 = 14 points and list 3 none. List 280 gets a single point, and as 280
        // % 11 is 5 that point is behind the camera, so the list has points but none to keep.
        const std::size_t n = j % 7 == 3 ? 0 : 1 + (j * 13) % 40;
        for (std::size_t k = 0; k < n; ++k) {
            Vec3f p = scattered[used++ % scattered.size()];
            if (j % 11 == 5 && k % 2 == 0)
                p.z = 9.0f; // behind the camera
            storage[j].push_back(p);
        }
        lists.push_back(j % 50 == 17 ? nullptr : &storage[j]);
    }
    const auto build = [&](std::size_t threads) {
        // runWithThreads takes a plain function and a context pointer, so this struct carries the
        // inputs in and the finished grid out.
        struct Run {
            const ToolView* view;
            const std::vector<const std::vector<Vec3f>*>* lists;
            std::unique_ptr<ScreenGuideGrid> grid;
            static void call(void* ctx) {
                Run& r = *static_cast<Run*>(ctx);
                r.grid = std::make_unique<ScreenGuideGrid>(*r.view, *r.lists, 24.0f);
            }
        } run{&view, &lists, nullptr};
        runWithThreads(threads, &Run::call, &run);
        // The grid is a member of run, not a local variable, so it would not be moved implicitly,
        // and a unique_ptr cannot be copied.
        return std::move(run.grid);
    };
    const auto one = build(1);
    ASSERT_GT(one->columns, 1);
    ASSERT_GT(one->rows, 1);
    // A set holds each list index once and in ascending order, which is the form the grid's own
    // cells must have.
    std::vector<std::set<uint32_t>> expected(static_cast<std::size_t>(one->columns) * one->rows);
    for (std::size_t j = 0; j < lists.size(); ++j)
        if (lists[j])
            for (const Vec3f& p : *lists[j]) {
                float x = 0.0f, y = 0.0f;
                if (view.project(p, &x, &y) && std::isfinite(x) && std::isfinite(y))
                    expected[static_cast<std::size_t>(one->cellIndex(x, y))].insert(
                        static_cast<uint32_t>(j));
            }
    // Cell c owns the part of cellGuides from cellStart[c] up to cellStart[c + 1], so an index out
    // of order, repeated or missing makes the comparison fail.
    for (std::size_t c = 0; c < expected.size(); ++c)
        ASSERT_EQ(std::vector<uint32_t>(one->cellGuides.begin() + one->cellStart[c],
                                        one->cellGuides.begin() + one->cellStart[c + 1]),
                  std::vector<uint32_t>(expected[c].begin(), expected[c].end()))
            << "cell " << c;
    for (const std::size_t threads : {2u, 8u}) {
        const auto other = build(threads);
        EXPECT_EQ(other->cellSize, one->cellSize) << threads << " threads";
        // Compared exactly and not within a tolerance: how the work is split must not change the
        // bounds even in the last bit.
        EXPECT_EQ(other->originX, one->originX);
        EXPECT_EQ(other->originY, one->originY);
        EXPECT_EQ(other->columns, one->columns);
        EXPECT_EQ(other->rows, one->rows);
        EXPECT_EQ(other->guideCount, one->guideCount);
        EXPECT_EQ(other->cellStart, one->cellStart);
        EXPECT_EQ(other->cellGuides, one->cellGuides);
    }
}

} // namespace
} // namespace velloran
