/*
 * Checks PointGrid, which takes all its points at once and hands out their indices. forEachNear
 * visits the 27 cells around a query in a fixed order and ends early when the callback returns
 * false. It may pass points farther off than one cell edge, so callers that need a distance have
 * to test it themselves.
 */
#include "operators/PointGrid.h"

#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace velloran {
namespace {

// The centres of the 27 cells of edge 1 around the cell [0, 1)^3, listed in a scrambled order;
// the cell offset of centre k is cellOffsets[k].
struct Neighbourhood {
    std::vector<Vec3f> points;
    std::vector<std::array<int, 3>> cellOffsets;
};

Neighbourhood neighbourhood() {
    Neighbourhood n;
    for (int k = 0; k < 27; ++k) {
        // Multiplying by 10 modulo 27 reaches each cell once but out of order, so index order
        // cannot be mistaken for cell order. k = 1 gives 10, the cell (0, -1, 0).
        const int scrambled = (k * 10) % 27;
        const int dx = scrambled / 9 - 1, dy = scrambled / 3 % 3 - 1, dz = scrambled % 3 - 1;
        n.points.push_back({dx + 0.5f, dy + 0.5f, dz + 0.5f});
        n.cellOffsets.push_back({dx, dy, dz});
    }
    return n;
}

TEST(PointGrid, VisitsCellsInDxDyDzOrderAndIndicesAscendingWithinACell) {
    Neighbourhood n = neighbourhood();
    // Two more points in the centre cell: ascending index order within it.
    n.points.push_back({0.9f, 0.1f, 0.2f});
    n.points.push_back({0.1f, 0.9f, 0.8f});
    const PointGrid grid(n.points, 1.0f);
    std::vector<uint32_t> visited;
    EXPECT_TRUE(grid.forEachNear({0.5f, 0.5f, 0.5f}, [&](uint32_t i) {
        visited.push_back(i);
        return true;
    }));
    ASSERT_EQ(visited.size(), 29u);
    std::vector<std::array<int, 3>> order;
    // Indices 27 and 28 are the two points added to the centre cell, which have no entry in
    // cellOffsets.
    for (const uint32_t i : visited)
        order.push_back(i < 27 ? n.cellOffsets[i] : std::array<int, 3>{0, 0, 0});
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    const auto centre = std::find(visited.begin(), visited.end(), 27u);
    ASSERT_NE(centre, visited.end());
    EXPECT_LT(*(centre - 1), 27u) << "the centre cell's own point comes first";
    EXPECT_EQ(*(centre + 1), 28u);

    visited.clear();
    EXPECT_FALSE(grid.forEachNear({0.5f, 0.5f, 0.5f}, [&](uint32_t i) {
        visited.push_back(i);
        return visited.size() < 3;
    }));
    EXPECT_EQ(visited.size(), 3u);
}

TEST(PointGrid, FindsEveryPointWithinOneCellEdge) {
    std::vector<Vec3f> points;
    // The positions come from a hash of the index, so each run meets the same points, on both
    // sides of zero.
    for (uint64_t k = 0; k < 4000; ++k)
        points.push_back({unitFloat(hashMix(3 * k)) * 4.0f - 2.0f,
                          unitFloat(hashMix(3 * k + 1)) * 4.0f - 2.0f,
                          unitFloat(hashMix(3 * k + 2)) * 4.0f - 2.0f});
    const float cell = 0.3f;
    const PointGrid grid(points, cell);
    for (const Vec3f& query : {Vec3f{0.0f, 0.0f, 0.0f}, Vec3f{-1.95f, 0.61f, 1.2f}}) {
        std::vector<uint32_t> found;
        grid.forEachNear(query, [&](uint32_t i) {
            found.push_back(i);
            return true;
        });
        std::sort(found.begin(), found.end());
        // A point handed out twice would count double for a caller that sums over its neighbours.
        EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
        // Compares with a search through all points. The found ones may include more, but none
        // within the edge may be missing.
        for (uint32_t i = 0; i < points.size(); ++i)
            if (length(points[i] - query) <= cell) {
                EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i)) << "point " << i;
            }
    }
}

TEST(PointGrid, ACellOfZeroIsTheSmallestCell) {
    EXPECT_EQ(PointGrid({}, 0.0f).cellSize(), 1e-6f);
    EXPECT_EQ(PointGrid({}, -2.0f).cellSize(), 1e-6f);
    EXPECT_EQ(PointGrid({}, 0.25f).cellSize(), 0.25f);
    // With cells of 1e-6 the points fall in cells 0, 1 and 3 along x, and only the first two are
    // near the query's cell 0.
    const PointGrid tiny({{0.0f, 0.0f, 0.0f}, {1.5e-6f, 0.0f, 0.0f}, {3.5e-6f, 0.0f, 0.0f}}, 0.0f);
    std::vector<uint32_t> found;
    tiny.forEachNear({0.0f, 0.0f, 0.0f}, [&](uint32_t i) {
        found.push_back(i);
        return true;
    });
    EXPECT_EQ(found, (std::vector<uint32_t>{0, 1})) << "cells of 1e-6, not of 0";
}

} // namespace
} // namespace velloran
