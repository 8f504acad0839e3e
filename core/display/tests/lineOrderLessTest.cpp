/*
 * Checks lineOrderLess on five pins of one line, directly and as the comparison of a stable sort.
 */
#include "display/lineOrderLess.h"

#include "guideFixtures.h"
#include "guides/FlowField.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace velloran {
namespace {

TEST(LineOrderLess, StrictByOrderNumberSoAStableSortKeepsIndexOrderOnTies) {
    const auto scalp = test::gridScalp(500);
    FlowSet set;
    for (const int32_t seq : {1, 0, 1, 0, -2})
        set.pins.push_back(test::pinAt(*scalp, {0.2f, 0, 0.2f}, {1, 0, 0}, 0, seq));
    const FlowField flow(set, *scalp);
    // The field must hold the five pins before they are compared by index.
    ASSERT_EQ(flow.pinSeqs().size(), 5u);
    EXPECT_FALSE(lineOrderLess(flow, 0, 2));
    EXPECT_FALSE(lineOrderLess(flow, 2, 0));
    EXPECT_TRUE(lineOrderLess(flow, 1, 0));
    std::vector<std::size_t> order(5);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lineOrderLess(flow, a, b); });
    // Order number -2 puts pin 4 first, then pins 1 and 3 with 0, then 0 and 2 with 1.
    EXPECT_EQ(order, (std::vector<std::size_t>{4, 1, 3, 0, 2}));
}

} // namespace
} // namespace velloran
