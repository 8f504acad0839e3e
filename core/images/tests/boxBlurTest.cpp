/*
 * Checks the box blur along rows and along columns against means worked out by hand, then checks
 * that one call over many rows gives the same floats as a call per row. Both functions take a
 * range of lines and a block with source, destination, stride, radius and sample count; the tests
 * own the buffers and pass raw pointers into them.
 */
#include "images/boxBlur.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

// The divisor stays 2 * radius + 1 even where the window leaves the line: two ones with radius 4
// give 2 / 9, not 1.
TEST(BoxBlur, MeansOfTheWindowWithZerosOutside) {
    const struct {
        std::vector<float> line;
        int32_t radius;
        std::vector<float> blurred;
    } cases[] = {
        {{1, 1, 1, 1, 1}, 1, {2.0f / 3, 1, 1, 1, 2.0f / 3}},
        {{1, 1}, 4, {2.0f / 9, 2.0f / 9}},
        {{1, 0, 0, 0}, 1, {1.0f / 3, 1.0f / 3, 0, 0}},
        {{3}, 0, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line.size() << " samples, radius " << c.radius);
        const auto n = static_cast<int32_t>(c.line.size());
        // Three rows, the line in the middle one, then the same as a column of width 3.
        std::vector<float> rows(3 * c.line.size(), 0.0f);
        std::copy(c.line.begin(), c.line.end(), rows.begin() + n);
        // Starts at -1, which no mean of these samples can give, so a sample left unwritten fails
        // the checks.
        std::vector<float> blurredRows(rows.size(), -1.0f);
        boxBlurRows(0, 3, 16, {rows.data(), blurredRows.data(), uint64_t(n), c.radius, n});
        std::vector<float> column(3 * c.line.size(), 0.0f);
        for (int32_t t = 0; t < n; ++t)
            column[3 * t + 1] = c.line[t];
        std::vector<float> blurredColumn(column.size(), -1.0f);
        boxBlurColumns(0, 3, 16, {column.data(), blurredColumn.data(), 3, c.radius, n});
        for (int32_t t = 0; t < n; ++t) {
            EXPECT_FLOAT_EQ(blurredRows[n + t], c.blurred[t]) << t;
            EXPECT_EQ(blurredRows[t], 0.0f);
            EXPECT_FLOAT_EQ(blurredColumn[3 * t + 1], c.blurred[t]) << t;
            EXPECT_EQ(blurredColumn[3 * t], 0.0f);
        }
    }
}

TEST(BoxBlur, ParallelRowsMatchOneRowAtATime) {
    const int32_t n = 300;
    const std::size_t rows = 100;
    std::vector<float> source(rows * n);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<float>((i * 37) % 101) * 0.01f;
    std::vector<float> parallel(source.size()), serial(source.size());
    boxBlurRows(0, rows, 16, {source.data(), parallel.data(), uint64_t(n), 4, n});
    for (std::size_t row = 0; row < rows; ++row)
        boxBlurRows(row, row + 1, 16, {source.data(), serial.data(), uint64_t(n), 4, n});
    // Exact equality: a row's rounding may not depend on which rows share its call.
    EXPECT_EQ(parallel, serial);
}

} // namespace
} // namespace velloran
