/*
 * Pins how percentile and median choose an element of unsorted values, with 0 for an empty list.
 */
#include "reference/percentile.h"

#include "reference/median.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(Percentile, SelectsTheTruncatedIndex) {
    const std::vector<float> values = {5, 1, 4, 2, 3};
    struct Case {
        float q, expected;
    } cases[] = {{0.0f, 1}, {0.5f, 3}, {0.74f, 3}, {0.75f, 4}, {1.0f, 5}, {2.0f, 5}};
    // The index is q * (n - 1) cut to a whole number: 0.74 * 4 = 2.96 picks index 2, value 3,
    // while 0.75 picks index 3, value 4. A q above 1 is held at the last element.
    for (const Case& c : cases)
        EXPECT_EQ(percentile(values, c.q), c.expected) << c.q;
    EXPECT_EQ(percentile({}, 0.5f), 0.0f);
}

TEST(Median, UpperMiddleOrZero) {
    EXPECT_EQ(median({3, 1, 2, 4}), 3.0f);
    EXPECT_EQ(median({7}), 7.0f);
    EXPECT_EQ(median({}), 0.0f);
    EXPECT_EQ(median({9, 1, 5}), 5.0f);
}

} // namespace
} // namespace velloran
