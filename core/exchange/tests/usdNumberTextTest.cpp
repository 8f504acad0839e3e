/*
 * Checks the exact text that the number appenders produce: the shortest digits that read back to
 * the same value, integers at their limits, and tuples. The text() helper runs one appender on a
 * string that already has content and returns just what was added.
 */
#include "exchange/usdNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

// Value is deduced from both the appender and the argument, and the two must agree exactly. That
// is why callers write 0u for appendUnsigned and int64_t{...} for appendInt64.
template <class Value>
std::string text(void (*append)(std::string&, Value), Value value) {
    std::string out = "x"; // appends, never replaces
    append(out, value);
    return out.substr(1);
}

TEST(UsdNumberText, FloatsTakeTheShortestFormThatReadsBack) {
    const float inf = std::numeric_limits<float>::infinity();
    // Scientific form is used only when it is shorter: 10000 and 1e+04 both take five characters,
    // so the fixed form stays, while 100000 loses to 1e+05. NaN and both infinities become 0, but
    // negative zero keeps its sign.
    const struct {
        float value;
        const char* expected;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {std::nanf(""), "0"},
        {inf, "0"},
        {-inf, "0"},
        {1.0f, "1"},
        {100.0f, "100"},
        {10000.0f, "10000"},
        {100000.0f, "1e+05"},
        {123456.0f, "123456"},
        {0.001f, "0.001"},
        {0.0001f, "1e-04"},
        {1e-5f, "1e-05"},
        {0.000015f, "1.5e-05"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {1.0f / 3.0f, "0.33333334"},
        {16777218.0f, "16777218"},   // 2^24 + 2: neighbours lie 2 apart, exact digits kept
        {123456792.0f, "123456792"}, // shortest digits 12345679, exact integer written
        {3.4028235e38f, "3.4028235e+38"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(appendFloat, c.value), c.expected) << c.expected;
}

TEST(UsdNumberText, DoublesAreNotSubstitutedAndNotNarrowed) {
    // One third keeps 16 digits, where a detour through float would leave 0.33333334. Likewise
    // 2^53 + 2 is exact as a double but not as a float.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {1.0, "1"},
        {24.0, "24"},
        {0.01, "0.01"},
        {1.5, "1.5"},
        {2.25, "2.25"},
        {100000.0, "1e+05"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {9007199254740994.0, "9007199254740994"}, // 2^53 + 2
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(appendDouble, c.value), c.expected) << c.expected;
}

TEST(UsdNumberText, IntegersAtTheirExtremes) {
    EXPECT_EQ(text(appendInt, 0), "0");
    EXPECT_EQ(text(appendInt, -7), "-7");
    EXPECT_EQ(text(appendInt, std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(text(appendInt, std::numeric_limits<int32_t>::max()), "2147483647");
    EXPECT_EQ(text(appendUnsigned, 0u), "0");
    EXPECT_EQ(text(appendUnsigned, std::numeric_limits<uint32_t>::max()), "4294967295");
    EXPECT_EQ(text(appendInt64, std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(text(appendInt64, std::numeric_limits<int64_t>::max()), "9223372036854775807");
    // The largest uint32_t needs the 64-bit appender, because it does not fit in an int32_t.
    EXPECT_EQ(text(appendInt64, int64_t{std::numeric_limits<uint32_t>::max()}), "4294967295");
}

TEST(UsdNumberText, TuplesFormatEachComponentOnItsOwn) {
    const float nan = std::nanf("");
    std::string out;
    appendFloat3(out, {1.0f, 0.5f, -2.0f});
    EXPECT_EQ(out, "(1, 0.5, -2)");
    out.clear();
    // Only the NaN and the infinity are replaced by 0; the component between them keeps its value
    // and sign.
    appendFloat3(out, {nan, -0.0f, std::numeric_limits<float>::infinity()});
    EXPECT_EQ(out, "(0, -0, 0)");
    out.clear();
    appendFloat2(out, {0.25f, nan});
    EXPECT_EQ(out, "(0.25, 0)");
    out.clear();
    // Components are written in array order, and each one chooses between fixed and scientific
    // form for itself.
    appendQuat(out, {1.0f, 0.0f, -3.4028235e38f, 1e-5f});
    EXPECT_EQ(out, "(1, 0, -3.4028235e+38, 1e-05)");
}

} // namespace
} // namespace velloran
