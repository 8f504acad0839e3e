/*
 * Tests quantile against plain sorting: the result is the element at the rounded index (n - 1) x q
 * of the ascending order, with no interpolation between neighbours. Small tables fix the rounding,
 * the clamping of q and the result 0 for an empty list. Longer lists are compared with std::sort,
 * also with NaN values, which count as elements and come last.
 */
#include "cards/quantile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velloran {
namespace {

TEST(Quantile, SelectsTheRoundedIndexOfTheSortedValues) {
    struct Case {
        std::vector<float> values;
        float q;
        float expected;
    };
    const Case cases[] = {
        {{}, 0.5f, 0.0f},
        {{3.0f}, 0.9f, 3.0f},
        {{2.0f, 1.0f}, 0.5f, 2.0f}, // index 0.5 rounds away from zero
        {{5.0f, 1.0f, 4.0f, 2.0f, 3.0f}, 0.5f, 3.0f},
        {{5.0f, 1.0f, 4.0f, 2.0f, 3.0f}, 0.0f, 1.0f},
        {{5.0f, 1.0f, 4.0f, 2.0f, 3.0f}, 1.0f, 5.0f},
        {{6.0f, 1.0f, 5.0f, 2.0f, 4.0f, 3.0f}, 0.9f, 6.0f},  // 5 x 0.9 = 4.5 -> index 5
        {{6.0f, 1.0f, 5.0f, 2.0f, 4.0f, 3.0f}, 0.75f, 5.0f}, // 3.75 -> index 4
        {{1.0f, 2.0f, 3.0f}, 7.0f, 3.0f},
        {{1.0f, 2.0f, 3.0f}, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        std::vector<float> values = c.values;
        EXPECT_EQ(quantile(values, c.q), c.expected) << c.values.size() << " values, q " << c.q;
        EXPECT_EQ(values, c.values) << "left as they are";
    }
}

TEST(Quantile, OrdersNotANumberAfterEveryNumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> many;
    // 29 of the 200 values become NaN (i = 3, 10, up to 199), which leaves 171 numbers.
    for (int i = 0; i < 200; ++i)
        many.push_back(i % 7 == 3 ? nan : static_cast<float>((i * 37) % 101));
    // The largest index here is 199 x 0.75, rounded to 149, still inside the 171 numbers; a q of
    // 0.9 would give 179 and select a NaN.
    for (float q : {0.0f, 0.25f, 0.5f, 0.75f}) {
        std::vector<float> values = many;
        const float got = quantile(values, q);
        std::vector<float> finite;
        for (float v : many)
            if (!std::isnan(v))
                finite.push_back(v);
        std::sort(finite.begin(), finite.end());
        const auto index = static_cast<std::size_t>(std::lround(199.0f * q));
        EXPECT_EQ(got, finite[index]) << q;
    }
    std::vector<float> values = many;
    EXPECT_TRUE(std::isnan(quantile(values, 1.0f)));
    std::vector<float> allNan(9, nan);
    EXPECT_TRUE(std::isnan(quantile(allNan, 0.5f)));
}

TEST(Quantile, AgreesWithSortingOnLongListsWithRuns) {
    // Lists long enough for several selection rounds, with runs of equal values, some with NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t n : {17u, 50u, 73u, 400u, 1001u, 140001u}) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            std::vector<float> values(n);
            for (std::size_t i = 0; i < n; ++i) {
                // The product scatters i over 0 to 96 in the same way on each run.
                const auto h = static_cast<float>((i * 2654435761u) % 97);
                values[i] = pattern == 0   ? h
                            : pattern == 1 ? std::floor(h / 20.0f)           // long runs
                            : pattern == 2 ? static_cast<float>(n - i)       // descending
                                           : (i % 5 == 0 ? nan : h - 40.0f); // NaN mixed in
            }
            std::vector<float> sorted = values;
            // Plain < is no strict weak ordering once NaN is present, and std::sort needs one;
            // this comparison puts NaN after the numbers.
            std::sort(sorted.begin(), sorted.end(),
                      [](float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
            for (float q : {0.0f, 0.1f, 0.5f, 0.75f, 0.9f, 1.0f}) {
                std::vector<float> copy = values;
                const float got = quantile(copy, q);
                const float expected =
                    sorted[static_cast<std::size_t>(std::lround(static_cast<float>(n - 1) * q))];
                // NaN does not equal itself, so it needs its own check. Of 17 values in the last
                // pattern 4 are NaN: q = 0.75 selects index 12, the largest number, and q = 0.9
                // selects index 14, a NaN.
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(got)) << n << " " << pattern << " " << q;
                else
                    EXPECT_EQ(got, expected) << n << " " << pattern << " " << q;
            }
        }
    }
}

} // namespace
} // namespace velloran
