/*
 * Checks that unit names are matched exactly: "CM", "M" and "m " with its trailing space give
 * 0.01, just like the unlisted "km" and the empty string.
 */
#include "exchange/metersPerUnit.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(MetersPerUnit, KnownUnitsAndCentimetresForTheRest) {
    const struct {
        const char* units;
        double meters;
    } cases[] = {
        {"m", 1.0},   {"mm", 0.001}, {"in", 0.0254}, {"ft", 0.3048}, {"cm", 0.01},
        {"CM", 0.01}, {"", 0.01},    {"km", 0.01},   {"M", 0.01},    {"m ", 0.01},
    };
    for (const auto& c : cases)
        EXPECT_EQ(metersPerUnit(c.units), c.meters) << "'" << c.units << "'";
}

} // namespace
} // namespace velloran
