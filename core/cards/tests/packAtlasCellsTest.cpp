/*
 * Tests the packing of card sizes into cells of the unit square, first against layouts worked out
 * by hand, then against rules that must hold for mixed sizes: gaps, bounds and proportions. A cell
 * is left, bottom, right and top, returned at the index of its size whatever the order of
 * placement. fitsAtScale is also called directly; it tries one scale and tells whether the
 * rectangles fit.
 */
#include "cards/packAtlasCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velloran {
namespace {

void expectCellNear(const AtlasCell& actual, const AtlasCell& expected, float tolerance) {
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << "component " << k;
}

TEST(PackAtlasCells, PacksAsLargeAsTheGapsAllow) {
    struct Case {
        const char* name;
        std::vector<CellSize> sizes;
        float margin;
        std::vector<AtlasCell> expected;
    };
    // The card of 1 x 4 is limited by its length: 1 - 2 x 0.004 = 0.992 high, so 0.248 wide, which
    // puts its right edge at 0.252. The two unit cards share 1 - 3 x 0.004, so each is 0.494 wide.
    const Case cases[] = {
        {"one card 1 x 4", {{1.0f, 4.0f}}, 0.004f, {{0.004f, 0.004f, 0.252f, 0.996f}}},
        {"two unit cards, lower index bottom left",
         {{1.0f, 1.0f}, {1.0f, 1.0f}},
         0.004f,
         {{0.004f, 0.004f, 0.498f, 0.498f}, {0.502f, 0.004f, 0.996f, 0.498f}}},
        {"the longer card first",
         {{1.0f, 1.0f}, {1.0f, 2.0f}},
         0.0f,
         {{0.5f, 0.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.5f, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<AtlasCell> cells = packAtlasCells(c.sizes, c.margin);
        ASSERT_EQ(cells.size(), c.expected.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            expectCellNear(cells[i], c.expected[i], 1e-5f);
    }
}

TEST(PackAtlasCells, FallsBackToAGridWhenTheGapLeavesNoRoom) {
    // Two gaps of 0.6 already exceed the square, so no scale can work. The five cells then take a
    // 3 x 3 grid without gaps, where index 4 is the second column of the second row.
    const std::vector<AtlasCell> cells = packAtlasCells(std::vector<CellSize>(5, {1, 1}), 0.6f);
    ASSERT_EQ(cells.size(), 5u);
    expectCellNear(cells[0], {0.0f, 0.0f, 1.0f / 3, 1.0f / 3}, 1e-6f);
    expectCellNear(cells[4], {1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3}, 1e-6f);
    EXPECT_TRUE(packAtlasCells({}, 0.004f).empty());
}

TEST(PackAtlasCells, CountsUnusableSizesAsTheSmallest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<CellSize> sizes = {{nan, 1.0f}, {1.0f, inf}, {-2.0f, 0.0f}, {1.0f, 1.0f}};
    const std::vector<AtlasCell> cells = packAtlasCells(sizes, 0.004f);
    ASSERT_EQ(cells.size(), sizes.size());
    for (const AtlasCell& cell : cells)
        for (const float v : cell) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    // The unit card is the one that grows: the others are nearly nothing.
    EXPECT_GT(cells[3][2] - cells[3][0], 0.4f);
}

TEST(PackAtlasCells, KeepsTheMarginToEdgesAndNeighbours) {
    std::vector<CellSize> sizes;
    // Widths repeat after 7 cards and lengths after 5, so the first 35 sizes differ and the last 5
    // repeat earlier ones.
    for (int i = 0; i < 40; ++i)
        sizes.push_back(
            {0.5f + 0.1f * static_cast<float>(i % 7), 3.0f + static_cast<float>(i % 5)});
    const float m = 0.01f;
    const std::vector<AtlasCell> cells = packAtlasCells(sizes, m);
    const float slack = 2e-6f;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const AtlasCell& a = cells[i];
        EXPECT_GE(a[0], m - slack);
        EXPECT_GE(a[1], m - slack);
        EXPECT_LE(a[2], 1.0f - m + slack);
        EXPECT_LE(a[3], 1.0f - m + slack);
        // Each cell keeps the proportions of its size.
        EXPECT_NEAR((a[3] - a[1]) / (a[2] - a[0]), sizes[i].length / sizes[i].width, 1e-3f);
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            const AtlasCell& b = cells[j];
            // A full gap along one axis is enough; the cells may overlap along the other.
            const bool apart = a[2] + m <= b[0] + slack || b[2] + m <= a[0] + slack ||
                               a[3] + m <= b[1] + slack || b[3] + m <= a[1] + slack;
            EXPECT_TRUE(apart) << "cells " << i << " and " << j;
        }
    }
}

TEST(FitsAtScale, FailsWhenARectangleCannotBePlaced) {
    const std::vector<CellSize> sizes = {{1.0f, 1.0f}, {1.0f, 1.0f}};
    const std::vector<uint32_t> order = {0, 1};
    std::vector<AtlasCell> cells(2);
    EXPECT_TRUE(fitsAtScale(order, sizes, 0.0f, 0.5f, true, cells));
    EXPECT_EQ(cells[1][0], 0.5f);
    // Two squares of side 0.75 need 1.5 in either direction. In the next call the gaps at two
    // opposite edges alone take 1.2, however small the scale.
    EXPECT_FALSE(fitsAtScale(order, sizes, 0.0f, 0.75f, false, cells));
    EXPECT_FALSE(fitsAtScale(order, sizes, 0.6f, 0.01f, false, cells));
}

} // namespace
} // namespace velloran
