/*
 * Checks the text trimmedNumber gives for a value and a number of decimals, one table row per
 * rule.
 */
#include "qtPrinters.h"

#include "app/ui/NumberText.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(NumberTextTest, TrailingZerosAndPointsGoAndMinusZeroIsZero) {
    struct NumberCase {
        double value;
        int decimals;
        const char* text;
    };
    // A minus sign can be left over from rounding: -0.001 with 2 decimals is -0.00, which must
    // become "0" and not "-0".
    const NumberCase cases[] = {
        {1.5, 2, "1.5"},
        {3.0, 2, "3"},
        {12.5, 3, "12.5"},
        {100, 0, "100"}, // no point: the zeros are the number's
        {-0.001, 2, "0"},
        {-0.0, 3, "0"},
        {-2.5, 1, "-2.5"},
        {5, 15, "5"}, // 12 decimals at most
        {5, -1, "5"},
        {0.1234561, 6, "0.123456"},
        {1234567.25, 2, "1234567.25"}, // no group separators
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(trimmedNumber(c.value, c.decimals), QString::fromLatin1(c.text))
            << c.value << " with " << c.decimals;
}

} // namespace
} // namespace velloran::app
