/*
 * Checks that mode names and enum values convert both ways, and that unknown names and
 * out-of-range values fall back to area.
 */
#include "graph/ScaleMode.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ScaleMode, NamesAndValuesConvertBothWays) {
    struct Case {
        const char* name;
        ScaleMode mode;
    };
    // Matching is case-sensitive, so "Transform" gets the same fallback as "none".
    const Case cases[] = {{"area", ScaleMode::area}, {"transform", ScaleMode::transform},
                          {"off", ScaleMode::off},   {"Transform", ScaleMode::area},
                          {"", ScaleMode::area},     {"none", ScaleMode::area}};
    for (const Case& c : cases)
        EXPECT_EQ(scaleModeFromName(c.name), c.mode) << '"' << c.name << '"';
    EXPECT_EQ(scaleModeName(ScaleMode::area), "area");
    EXPECT_EQ(scaleModeName(ScaleMode::transform), "transform");
    EXPECT_EQ(scaleModeName(ScaleMode::off), "off");
    // 7 is not a declared mode, yet it still has to yield a name.
    EXPECT_EQ(scaleModeName(static_cast<ScaleMode>(7)), "area");
}

} // namespace
} // namespace velloran
