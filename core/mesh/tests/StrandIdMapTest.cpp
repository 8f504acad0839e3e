/*
 * Fills a map from 64-bit ids to indices far beyond its initial capacity, then checks lookups,
 * repeats and absent ids.
 */
#include "mesh/detail/StrandIdMap.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(StrandIdMap, KeepsTheFirstIndexOfEveryIdAndGrowsPastItsCapacity) {
    detail::StrandIdMap map(1);
    // Multiplying by an odd constant modulo 2^64 keeps the 500 keys distinct, and id 0 stays key
    // 0.
    for (uint64_t id = 0; id < 500; ++id)
        map.insert(id * 0x9E3779B97F4A7C15ull, static_cast<int64_t>(id));
    map.insert(7 * 0x9E3779B97F4A7C15ull, 1000); // a repeat keeps the first index
    for (uint64_t id = 0; id < 500; ++id)
        ASSERT_EQ(map.indexOf(id * 0x9E3779B97F4A7C15ull), static_cast<int64_t>(id)) << id;
    EXPECT_EQ(map.indexOf(12345), -1);
    // The repeated 5 keeps index 0, not 2.
    const detail::StrandIdMap strands = detail::StrandIdMap::ofStrands({5, 9, 5, 0});
    EXPECT_EQ(strands.indexOf(5), 0);
    EXPECT_EQ(strands.indexOf(9), 1);
    EXPECT_EQ(strands.indexOf(0), 3);
    EXPECT_EQ(strands.indexOf(1), -1);
}

} // namespace
} // namespace velloran
