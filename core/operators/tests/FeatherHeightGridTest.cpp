/*
 * Checks the height grid built over a feather's strands: its size, which cells count as filled,
 * and which points lookup reports as hits. pointStrands and featherOver feed buildHeightGrid with
 * one-point strands, so a test decides by single points where the grid has content. The boundary
 * test takes a ready slab from the fixtures instead and only queries it.
 */
#include "operators/plume/FeatherHeightGrid.h"

#include "plumeFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// One-point strands at the given (x, z), which is (U, V) of a feather along x.
std::shared_ptr<StrandSet> pointStrands(const std::vector<std::pair<float, float>>& at) {
    auto set = std::make_shared<StrandSet>();
    for (const auto& [x, z] : at)
        set->addStrand(set->strandCount() + 1, {{x, 0.0f, z}}, {}, StrandRoot{});
    return set;
}

// Replaces the fixture's strand list with the indices of all the given strands, since the old
// indices would not refer to this set.
PlumeFeather featherOver(const StrandSet& strands) {
    PlumeFeather f = plumetest::recordAlongX(1.0f);
    f.strands.clear();
    for (uint32_t s = 0; s < strands.strandCount(); ++s)
        f.strands.push_back(s);
    return f;
}

TEST(FeatherHeightGrid, RowsFollowTheWidthOverLength) {
    struct Case {
        float width;
        int32_t rows;
    };
    // Rows are the 32 columns times width over length, held between 2 and 64: width 0.5 gives 16,
    // 5.0 would give 160 and stops at 64, 0.001 is raised to 2.
    const Case cases[] = {{2.0f, 64}, {5.0f, 64}, {0.5f, 16}, {1.0f / 16.0f, 2}, {0.001f, 2}};
    for (const Case& c : cases) {
        const auto strands = pointStrands({{0.0f, 0.0f}, {1.0f, c.width}});
        const FeatherHeightGrid grid = buildHeightGrid(featherOver(*strands), *strands, 0.1f, 0.0f);
        EXPECT_EQ(grid.columns, 32) << "width " << c.width;
        EXPECT_EQ(grid.rows, c.rows) << "width " << c.width;
    }
}

TEST(FeatherHeightGrid, PointWithoutExtentGivesAnEmptyGrid) {
    // The depth of 0.1 does not lend a lone point an extent, so even a query at the point itself
    // misses.
    const auto strands = pointStrands({{0.5f, 0.5f}});
    const FeatherHeightGrid grid = buildHeightGrid(featherOver(*strands), *strands, 0.1f, 0.0f);
    EXPECT_TRUE(grid.empty());
    EXPECT_FALSE(grid.lookup({0.5f, 0.0f, 0.5f}).hit);
}

TEST(FeatherHeightGrid, ClosesOneCellGapsOnly) {
    // Cells of row 0: 0, 2 (a one-cell gap at 1), 5 and 8 (a two-cell gap at 6, 7), 31.
    const auto cellX = [](float column) { return (column + 0.5f) / 32.0f; };
    // The points at x = 0 and x = 1 fix the length at 1, which makes a column 1/32 wide and puts x
    // = 1 in column 31.
    const auto strands = pointStrands(
        {{0.0f, 0.0f}, {cellX(2), 0.0f}, {cellX(5), 0.0f}, {cellX(8), 0.0f}, {1.0f, 0.0f}});
    const FeatherHeightGrid grid = buildHeightGrid(featherOver(*strands), *strands, 0.1f, 0.0f);
    // An empty cell has its bottom above its top. Row 0 is stored first, so the column alone is
    // the index.
    const auto filled = [&](int column) { return grid.bottom[column] <= grid.top[column]; };
    EXPECT_TRUE(filled(1));
    EXPECT_FALSE(filled(6));
    EXPECT_FALSE(filled(7));
    EXPECT_FALSE(filled(3));
    EXPECT_TRUE(filled(5));
}

TEST(FeatherHeightGrid, LookupCountsTheBoxBoundary) {
    const FeatherHeightGrid grid =
        plumetest::slabGrid(1.0f, 0.0f, {0.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.9f});
    struct Case {
        Vec3f q;
        bool hit;
    };
    // Both corners of the box count as inside. NAN must miss although every ordered comparison
    // with it is false, so a check that only rejects "below min" or "above max" would let it
    // through.
    const Case cases[] = {
        {{1.0f, 0.5f, 0.9f}, true},     {{0.0f, -1.0f, 0.0f}, true},
        {{1.0001f, 0.5f, 0.9f}, false}, {{0.5f, 0.5f, -0.0001f}, false},
        {{NAN, 0.5f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        const FeatherHeightGrid::Hit hit = grid.lookup(c.q);
        EXPECT_EQ(hit.hit, c.hit) << c.q.x << ", " << c.q.y << ", " << c.q.z;
        if (hit.hit) {
            EXPECT_EQ(hit.n, c.q.y);
            EXPECT_EQ(hit.top, 1.0f);
        }
    }
}

TEST(FeatherHeightGrid, BoxIsGrownByDepthAndOffset) {
    const auto strands = pointStrands({{0.0f, 0.0f}, {1.0f, 0.5f}});
    const FeatherHeightGrid grid = buildHeightGrid(featherOver(*strands), *strands, 0.25f, 0.5f);
    // 0 - (0.25 + 0.5) - 0.000001: the extra margin is larger than EXPECT_FLOAT_EQ tolerates, so
    // the test would notice its absence.
    EXPECT_FLOAT_EQ(grid.boxMin.x, -0.750001f);
    EXPECT_FLOAT_EQ(grid.boxMax.z, 1.250001f);
}

} // namespace
} // namespace velloran
