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
        std::sort(values.begin(), values.end());
        std::vector<float> sorted = c.values;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(values, sorted) << "only reordered";
    }
}

TEST(Quantile, OrdersNotANumberAfterEveryNumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(i % 7 == 3 ? nan : static_cast<float>((i * 37) % 101));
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

} // namespace
} // namespace velloran
