/*
 * Checks the factor by which a unit's values change at scale s, the table of these factors, and
 * which scales are worth applying.
 */
#include "graph/unitScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

TEST(UnitScale, EachUnitHasItsFactor) {
    struct Case {
        const char* unit;
        double s;
        std::optional<double> factor;
    };
    // A density is divided by s squared, so 0.5 gives 1 / 0.25 = 4. An unknown unit, or one in
    // another case, has no factor, which differs from a factor of 1.
    const Case cases[] = {
        {"length", 2.0, 2.0},    {"width", 2.0, 2.0},          {"density", 2.0, 0.25},
        {"perLength", 2.0, 0.5}, {"density", 0.5, 4.0},        {"Length", 2.0, std::nullopt},
        {"", 2.0, std::nullopt}, {"angle", 2.0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitScale(c.unit, c.s), c.factor) << c.unit << " at " << c.s;
}

TEST(UnitScale, TheFactorTableHoldsTheFourUnits) {
    const UnitFactors factors = unitFactors(4.0);
    // Powers of two are exact in a double, so the table can be compared without a tolerance.
    EXPECT_EQ(factors,
              (UnitFactors{
                  {"density", 1.0 / 16.0}, {"length", 4.0}, {"perLength", 0.25}, {"width", 4.0}}));
}

TEST(UnitScale, OnlyScalesThatChangeSomethingAreUseful) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double s;
        bool useful;
    };
    // A useful scale is finite, above 0 and not within rounding distance of 1; even 1e-300
    // qualifies.
    const Case cases[] = {{1.0, false}, {1.0 + 1e-10, false}, {1.0 - 1e-10, false}, {1.001, true},
                          {0.5, true},  {0.0, false},         {-1.0, false},        {-2.0, false},
                          {inf, false}, {-inf, false},        {nan, false},         {1e-300, true}};
    for (const Case& c : cases)
        EXPECT_EQ(isUsefulScale(c.s), c.useful) << c.s;
}

} // namespace
} // namespace velloran
