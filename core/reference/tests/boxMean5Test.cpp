#include "reference/boxMean5.h"

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <random>

namespace velloran {
namespace {

TEST(BoxMean5, AveragesThePixelsInTheGrid) {
    // Counting pixels: the window sizes give the means of ones over a marked pixel.
    std::vector<float> values(8 * 6, 0.0f);
    values[0] = 9.0f;          // corner: 9 pixels in its window
    values[3] = 15.0f;         // next to the top edge: 15
    values[3 * 8 + 3] = 25.0f; // inside: 25
    const std::vector<float> out = boxMean5(values, 8, 6, 2);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    EXPECT_FLOAT_EQ(out[3 * 8 + 3], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 24.0f / 12.0f); // columns 0-3, rows 0-2
    EXPECT_FLOAT_EQ(out[7 + 5 * 8], 0.0f);
    std::vector<float> ones(8 * 6, 1.0f);
    for (float v : boxMean5(ones, 8, 6, 2))
        EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST(ConcurrentBoxMean5, SameResultAtAnyThreadCount) {
    std::vector<float> values(123 * 77);
    std::mt19937 random(12);
    std::uniform_real_distribution<float> value(-8.0f, 8.0f);
    for (float& v : values)
        v = value(random);
    setThreadCount(1);
    const std::vector<float> serial = boxMean5(values, 123, 77, 8);
    setThreadCount(0);
    EXPECT_EQ(boxMean5(values, 123, 77, 8), serial);
}

} // namespace
} // namespace velloran
