/*
 * Checks a grid that sorts points into cubic cells and stores only occupied ones, as a sorted list
 * of pairs of cell key and point index. cellOf and keyOf turn a position into a key, and
 * forEachNear visits the points in the cells around a query. Storage follows the number of points,
 * not of cells, which the test with the huge box relies on.
 */
#include "guides/SampleGrid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

namespace velloran {
namespace {

TEST(SampleGrid, CountsCellsAndKeepsOccupiedOnesSorted) {
    const std::vector<Vec3f> points = {
        {0.9f, 0, 0}, {0.1f, 0.1f, 0.1f}, {2.5f, 1.5f, 0}, {0, 0, 0}};
    const SampleGrid grid(points, {0, 0, 0}, {2.5f, 1.5f, 0}, 1.0f);
    // The cell holding the upper corner counts too: 2.5 gives 3 cells, 1.5 gives 2 and a flat axis
    // still gets 1.
    EXPECT_EQ(grid.counts, (std::array<int64_t, 3>{3, 2, 1}));
    // Points 0, 1 and 3 share cell 0 and stay in index order. Point 2 lies in cell (2, 1, 0), the
    // last of the six, with key 5.
    const std::vector<std::pair<uint64_t, uint64_t>> expected = {{0, 0}, {0, 1}, {0, 3}, {5, 2}};
    EXPECT_EQ(grid.entries, expected);
    EXPECT_EQ(grid.keyOf({2, 1, 0}), 5u);
}

TEST(SampleGrid, CellsAreClampedToTheGrid) {
    const SampleGrid grid({}, {0, 0, 0}, {4, 4, 4}, 1.0f);
    EXPECT_EQ(grid.cellOf({-3, 2.5f, 99}), (std::array<int64_t, 3>{0, 2, 4}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN lands in cell 0, so it too yields a valid index.
    EXPECT_EQ(grid.cellOf({nan, 4, 3.999f}), (std::array<int64_t, 3>{0, 4, 3}));
    EXPECT_TRUE(grid.entries.empty());
}

TEST(SampleGrid, NeighbourhoodsVisitTheTwentySevenCellsInOrder) {
    std::vector<Vec3f> points;
    for (int i = 0; i < 300; ++i)
        points.push_back({0.037f * static_cast<float>((i * 7) % 97),
                          0.029f * static_cast<float>((i * 13) % 89),
                          0.031f * static_cast<float>((i * 5) % 83)});
    const SampleGrid grid(points, {0, 0, 0}, {3.6f, 2.6f, 2.6f}, 0.5f);
    // This lies in the first cell along y and the last along z, so some neighbours fall outside
    // the grid. They must be skipped: clamping them would visit border cells twice.
    const Vec3f query{1.3f, 0.2f, 2.55f};
    std::vector<uint64_t> visited;
    grid.forEachNear(query, [&](uint64_t i) { visited.push_back(i); });

    // The same walk by brute force: cells by x offset, then y, then z, indices ascending.
    const std::array<int64_t, 3> centre = grid.cellOf(query);
    std::vector<uint64_t> expected;
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz)
                for (uint64_t i = 0; i < points.size(); ++i)
                    if (grid.cellOf(points[i]) ==
                        std::array<int64_t, 3>{centre[0] + dx, centre[1] + dy, centre[2] + dz})
                        expected.push_back(i);
    EXPECT_EQ(visited, expected);
    EXPECT_FALSE(visited.empty());
}

TEST(SampleGrid, FineGridsOverHugeBoxesStayProportionalToThePoints) {
    const std::vector<Vec3f> points = {{0, 0, 0}, {1e30f, 1e30f, 1e30f}, {1e-3f, 0, 0}};
    const SampleGrid grid(points, {0, 0, 0}, {1e30f, 1e30f, 1e30f}, 1e-6f);
    EXPECT_EQ(grid.entries.size(), 3u);
    for (const int64_t count : grid.counts) {
        EXPECT_GT(count, 1);
        // With at most 2^21 cells per axis, three cell indices fit in 63 bits of the key.
        EXPECT_LE(count, int64_t{1} << 21);
    }
    std::vector<uint64_t> near;
    grid.forEachNear({0, 0, 0}, [&](uint64_t i) { near.push_back(i); });
    // Point 2 is 1e-3 away, about a thousand cells of 1e-6. It would be visited if capping the
    // counts made the cells larger.
    EXPECT_EQ(near, (std::vector<uint64_t>{0}));
}

} // namespace
} // namespace velloran
