/*
 * Checks how a stored parameter value becomes the text a user reads. paramValueFormat first picks
 * a scale and a number of decimals from the unit, the integer flag and the declared decimals;
 * paramValueText then writes the scaled value with that format. A separate table covers
 * softRangeAround, which derives a range from a single number.
 */
#include "app/panels/paramValueFormat.h"
#include "app/panels/paramValueText.h"
#include "app/panels/softRangeAround.h"
#include "app/ui/tests/qtPrinters.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

struct UnitCase {
    const char* unit;
    bool integer;
    int decimals;
    double stored;
    double scale;
    int shownDecimals;
    const char* text;
};

TEST(paramValueFormat, ScalesOnlyFractionsAndWritesEachUnitsText) {
    // Scaling by 100 uses up two of a fraction's decimals, and the rest is held between 0 and 1: 3
    // gives 1, 1 gives 0, 12 gives 1, and -1 also gives 1. An integer fraction keeps scale 1, and
    // so does "Fraction", since units match by case.
    const UnitCase cases[] = {
        {"fraction", false, 3, 0.35, 100, 1, "35%"},
        {"fraction", false, -1, 0.125, 100, 1, "12.5%"},
        {"fraction", false, 0, 0.126, 100, 0, "13%"},
        {"fraction", false, 1, 0.5, 100, 0, "50%"},
        {"fraction", false, 2, 0.126, 100, 0, "13%"},
        {"fraction", false, 4, 0.1234, 100, 1, "12.3%"},
        {"fraction", false, 12, 0.1234, 100, 1, "12.3%"},
        {"fraction", true, 3, 7, 1, 3, "7"},
        {"angle", false, -1, 12.34, 1, 1, "12.3°"},
        {"angle", false, 4, 12.34, 1, 1, "12.3°"},
        {"angle", true, 0, 12, 1, 1, "12°"},
        {"pixels", true, 3, 7, 1, 0, "7 px"},
        {"pixels", false, 2, 7.126, 1, 2, "7.13 px"},
        {"seconds", false, 3, 0.5, 1, 3, "0.5 s"},
        {"turns", false, 2, 2, 1, 2, "2 turns"},
        {"turns", false, -1, 1.23456, 1, 3, "1.235 turns"},
        {"acceleration", false, 2, 9.81, 1, 2, "9.81 /s²"},
        {"length", false, 2, 1.5, 1, 2, "1.5"},
        {"", false, -1, 0.1234, 1, 3, "0.123"},
        {"Fraction", false, 3, 0.5, 1, 3, "0.5"},
        {"", true, -1, 2.5, 1, 3, "3"},
        {"", true, -1, -2.5, 1, 3, "-3"},
        {"", true, -1, 2.49, 1, 3, "2"},
        {"", false, 3, -0.0004, 1, 3, "0"},
    };
    for (const UnitCase& c : cases) {
        const ValueFormat format = paramValueFormat(c.unit, c.integer, c.decimals);
        const std::string what = std::string("'") + c.unit + "' integer " +
                                 (c.integer ? "yes" : "no") + " decimals " +
                                 std::to_string(c.decimals) + " value " + std::to_string(c.stored);
        EXPECT_EQ(format.scale, c.scale) << what;
        EXPECT_EQ(format.decimals, c.shownDecimals) << what;
        // The text is made from the scaled value, not the stored one: 0.126 goes in as 12.6 and
        // reads 13%. Trailing zeros are dropped, integer halves round away from zero (-2.5 gives
        // -3), and -0.0004 loses its minus sign when it rounds to 0.
        EXPECT_EQ(paramValueText(format, c.integer, c.stored * format.scale),
                  QString::fromUtf8(c.text))
            << what;
    }
}

TEST(softRangeAround, SpansTwiceTheDefaultAndAtLeastOne) {
    struct Case {
        double x;
        double low;
        double high;
    };
    // The upper end is twice the magnitude but at least 1, so 0.6 gives 1.2 and 0.5 gives 1. The
    // lower end is 0 unless the number is negative, when it mirrors the upper one: -3 gives -6 to
    // 6.
    const Case cases[] = {{0, 0, 1},   {0.5, 0, 1},   {0.6, 0, 1.2}, {2, 0, 4},
                          {-3, -6, 6}, {-0.5, -1, 1}, {-0.2, -1, 1}};
    for (const Case& c : cases) {
        const auto [low, high] = softRangeAround(c.x);
        EXPECT_DOUBLE_EQ(low, c.low) << c.x;
        EXPECT_DOUBLE_EQ(high, c.high) << c.x;
    }
}

} // namespace
} // namespace velloran::app
