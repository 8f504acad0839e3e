/*
 * Checks a reusable per-thread buffer whose float storage is cut into five rows, one value per
 * candidate in each, and which grows on demand.
 */
#include "operators/interpolate/ShapingScratch.h"

#include <gtest/gtest.h>

#include <thread>

namespace velloran {
namespace {

TEST(ShapingScratch, GrowsToFiveRowsAndRoomForEveryCandidate) {
    ShapingScratch& small = prepareShapingScratch(8);
    EXPECT_GE(small.floats.size(), 40u);
    EXPECT_EQ(small.guides.size(), maxBindingEntries);
    EXPECT_EQ(small.rows.size(), maxBindingEntries);
    EXPECT_EQ(small.cumulative() - small.x(), 32);
    ShapingScratch& large = prepareShapingScratch(64);
    EXPECT_EQ(&large, &small) << "one scratch per thread, grown";
    EXPECT_GE(large.floats.size(), 320u);
    EXPECT_EQ(large.y() - large.x(), 64);
    // A smaller request keeps the storage but sets the rows closer together: lengths, the fourth
    // row, starts at 3 * 8 = 24.
    ShapingScratch& again = prepareShapingScratch(8);
    EXPECT_GE(again.floats.size(), 320u) << "never shrinks";
    EXPECT_EQ(again.lengths() - again.x(), 24);
}

TEST(ShapingScratch, IsTheCallingThreadsOwn) {
    ShapingScratch* mine = &prepareShapingScratch(4);
    ShapingScratch* other = nullptr;
    // Joining first ensures that other is set before it is compared.
    std::thread([&] { other = &prepareShapingScratch(4); }).join();
    EXPECT_NE(mine, other);
}

} // namespace
} // namespace velloran
