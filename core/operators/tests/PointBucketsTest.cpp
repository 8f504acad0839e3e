/*
 * Checks PointBuckets, a grid that is filled point by point with values. forEachNear passes the
 * entries of the query's cell and its 26 neighbours to a callback, which stops the visit by
 * returning false. The order of the visit is fixed, so results built on it can be repeated.
 */
#include "operators/PointBuckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace velloran {
namespace {

TEST(PointBuckets, VisitsCellsInDxDyDzOrderAndEntriesInInsertionOrder) {
    PointBuckets buckets(1.0f);
    for (int k = 0; k < 27; ++k) {
        // 10 and 27 share no factor, so each cell comes up once, out of order. For k = 1 this
        // gives 10, the offsets (0, -1, 0) and the value 101; sorted values therefore mean cells
        // in dx, dy, dz order.
        const int scrambled = (k * 10) % 27;
        const int dx = scrambled / 9 - 1, dy = scrambled / 3 % 3 - 1, dz = scrambled % 3 - 1;
        buckets.insert({dx + 0.5f, dy + 0.5f, dz + 0.5f}, 100 * (dx + 1) + 10 * (dy + 1) + dz + 1);
    }
    // Far cells are not visited.
    buckets.insert({2.5f, 0.5f, 0.5f}, -1);
    // Later entries of the centre cell follow in the order they came.
    buckets.insert({0.2f, 0.3f, 0.9f}, 1000);
    buckets.insert({0.9f, 0.1f, 0.2f}, 999);
    std::vector<int32_t> visited;
    EXPECT_TRUE(buckets.forEachNear({0.5f, 0.5f, 0.5f}, [&](const PointBuckets::Entry& entry) {
        visited.push_back(entry.value);
        return true;
    }));
    ASSERT_EQ(visited.size(), 29u);
    const auto centre = std::find(visited.begin(), visited.end(), 111);
    ASSERT_NE(centre, visited.end());
    EXPECT_EQ(*(centre + 1), 1000);
    EXPECT_EQ(*(centre + 2), 999);
    visited.erase(centre + 1, centre + 3);
    EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));

    int calls = 0;
    EXPECT_FALSE(buckets.forEachNear({0.5f, 0.5f, 0.5f},
                                     [&](const PointBuckets::Entry&) { return ++calls < 5; }));
    EXPECT_EQ(calls, 5);
}

TEST(PointBuckets, ACellOfZeroIsTheSmallestCell) {
    EXPECT_EQ(PointBuckets(0.0f).cellSize(), 1e-6f);
    PointBuckets tiny(0.0f);
    tiny.insert({0.0f, 0.0f, 0.0f}, 1);
    // Lies in cell 3 along x, outside the cells -1 to 1 around the query.
    tiny.insert({3.5e-6f, 0.0f, 0.0f}, 2);
    std::vector<int32_t> found;
    tiny.forEachNear({0.0f, 0.0f, 0.0f}, [&](const PointBuckets::Entry& entry) {
        found.push_back(entry.value);
        return true;
    });
    EXPECT_EQ(found, (std::vector<int32_t>{1}));
}

} // namespace
} // namespace velloran
