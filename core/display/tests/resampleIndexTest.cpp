/*
 * Checks resampleIndex, which maps sample k of K to one of n points by rounding k (n - 1) / (K -
 * 1), so the first and last samples land on the end points.
 */
#include "display/resampleIndex.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ResampleIndex, SpreadsSamplesOverThePointsRoundingHalvesUp) {
    struct Case {
        uint64_t k, K, n, index;
    };
    // Sample 1 of 3 over 4 points lies at 1 x 3 / 2 = 1.5 and takes index 2. With K = 1 the
    // divisor would be 0, and index 0 is expected.
    const Case cases[] = {
        {0, 0, 5, 0},  {0, 1, 5, 0}, {3, 5, 1, 0}, {3, 5, 0, 0}, // too few samples or points
        {0, 5, 5, 0},  {4, 5, 5, 4}, {2, 5, 5, 2}, {4, 5, 9, 8}, {1, 3, 4, 2}, // 1.5
        {1, 5, 3, 1},                                                          // 0.5
        {3, 5, 3, 2},                                                          // 1.5
        {1, 4, 3, 1},                                                          // 0.67
        {1, 7, 3, 0},                                                          // 0.33
        {5, 11, 2, 1},                                                         // 0.5
        {4, 11, 2, 0},                                                         // 0.4
    };
    for (const Case& c : cases)
        EXPECT_EQ(resampleIndex(c.k, c.K, c.n), c.index) << c.k << " of " << c.K << ", " << c.n;
}

} // namespace
} // namespace velloran
