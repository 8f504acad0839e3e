/*
 * Compares the in-place row versions of sine and cosine, bit for bit, with the double library
 * functions rounded to float. Each angle is computed twice, inside one long row and as a row of
 * one, so a result may not depend on its neighbours or its lane. SineCase carries the function
 * pair, and the same test body runs for both.
 */
#include "expression/detail/sineRows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Angles of every kind the rows meet: a dense sweep, the floats either side of multiples of
// pi / 2 (where the reduction leaves the least), signed zeros and tiny values, the values either
// side of the reduction's limit, large and non-finite ones.
std::vector<float> anglesOfEveryKind() {
    std::vector<float> angles;
    for (int i = -300000; i <= 300000; ++i)
        angles.push_back(static_cast<float>(i) * 0.0137f);
    // The step 97 is 1 modulo 4, so k visits all four quadrants in turn. The last k, 332905, gives
    // about 522926, still below the limit of 524288 used further down.
    for (int k = 1; k < 333000; k += 97) {
        const float a = static_cast<float>(k * 1.5707963267948966);
        for (const float side : {-1e30f, 1e30f}) {
            const float next = std::nextafter(a, side);
            angles.insert(angles.end(), {a, -a, next, -next, std::nextafter(next, side)});
        }
    }
    const float limit = 524288.0f;
    const float inf = std::numeric_limits<float>::infinity();
    angles.insert(angles.end(), {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::min(), 0x1p-30f, -0x1p-12f, 0.5f,
                                 std::nextafter(limit, 0.0f), limit, std::nextafter(limit, inf),
                                 -limit, 1048576.0f, 1e30f, -3e38f, inf, -inf, std::nanf("")});
    return angles;
}

// Tells -0 from 0 and lets equal NaNs match, neither of which == does.
std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

struct SineCase {
    const char* name;
    void (*rows)(float*, int);
    double (*library)(double);
};

class SineRows : public testing::TestWithParam<SineCase> {};

TEST_P(SineRows, GiveTheLibrarysBitsInARowAndAlone) {
    const SineCase& c = GetParam();
    const std::vector<float> angles = anglesOfEveryKind();
    // One row whose length is no multiple of four, so the last lanes run padded.
    std::vector<float> row = angles;
    // anglesOfEveryKind gives 634348 values, a multiple of four, so these two alone form the
    // partial group at the end. The loop stops before them and they are checked after it.
    row.push_back(1.25f);
    row.push_back(-7.5f);
    c.rows(row.data(), static_cast<int>(row.size()));
    const auto expected = [&](float x) { return static_cast<float>(c.library(x)); };
    // Stops after ten mismatches, so a broken function does not flood the log with hundreds of
    // thousands of failures.
    int mismatches = 0;
    for (std::size_t i = 0; i < angles.size() && mismatches < 10; ++i) {
        const float x = angles[i];
        float alone = x;
        c.rows(&alone, 1);
        if (bitsOf(row[i]) != bitsOf(expected(x)) || bitsOf(alone) != bitsOf(expected(x))) {
            ++mismatches;
            ADD_FAILURE() << c.name << "(" << x << "): row " << row[i] << ", alone " << alone
                          << ", library " << expected(x);
        }
    }
    EXPECT_EQ(bitsOf(row[angles.size()]), bitsOf(expected(1.25f)));
    EXPECT_EQ(bitsOf(row[angles.size() + 1]), bitsOf(expected(-7.5f)));
}

// The lambdas pick the double overloads of std::sin and std::cos and convert to plain function
// pointers. The last one names the test instances, so each name must be unique and a valid test
// name.
INSTANTIATE_TEST_SUITE_P(
    SinAndCos, SineRows,
    testing::Values(SineCase{"sin", &detail::sineRows, [](double x) { return std::sin(x); }},
                    SineCase{"cos", &detail::cosineRows, [](double x) { return std::cos(x); }}),
    [](const testing::TestParamInfo<SineCase>& info) { return std::string(info.param.name); });

// Had the zero-length call written values[0], the cosine would start from sin(1) and not from 1.
TEST(SineRows, LeaveAnEmptyRowAndTheValuesPastItAlone) {
    float values[] = {1.0f, 2.0f};
    detail::sineRows(values, 0);
    detail::cosineRows(values, 1);
    EXPECT_EQ(values[0], static_cast<float>(std::cos(1.0)));
    EXPECT_EQ(values[1], 2.0f);
}

} // namespace
} // namespace velloran
