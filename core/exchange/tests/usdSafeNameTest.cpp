/*
 * Checks with tables of cases how names become legal USD identifiers, how clashes are numbered,
 * and which names primvars may not take.
 */
#include "exchange/usdSafeName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using Names = std::vector<std::string>;

TEST(UsdSafeName, ReplacesEveryOtherByteAndGuardsLeadingDigits) {
    struct Case {
        std::string name, safe;
    };
    // Replacement goes byte by byte: the euro sign is three UTF-8 bytes, so a 1 followed by it
    // gives the guard underscore, the 1 and three more underscores.
    const std::vector<Case> cases = {
        {"x", "x"},
        {"_ok9", "_ok9"},
        {"2d", "_2d"},
        {"9", "_9"},
        {"", "_"},
        {"a b", "a_b"},
        {"a-b.c", "a_b_c"},
        {"\xc3\xa9t\xc3\xa9", "__t__"},
        {"1\xe2\x82\xac", "_1___"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usdSafeName(c.name), c.safe) << c.name;
}

TEST(UsdSafeName, UniqueNamesAvoidReservedAndEarlierOnes) {
    struct Case {
        Names names, reserved, expected;
    };
    // Suffixes start at 2 and skip whatever is taken: after x_2 and x, another x finds x_2 used
    // and becomes x_3.
    const std::vector<Case> cases = {
        {{"x", "x", "x"}, {}, {"x", "x_2", "x_3"}},
        {{"a b", "a_b"}, {}, {"a_b", "a_b_2"}},
        {{"x"}, {"x", "x_2"}, {"x_3"}},
        {{"x_2", "x", "x"}, {}, {"x_2", "x", "x_3"}},
        {{"2d", "_2d"}, {}, {"_2d", "_2d_2"}},
        {{}, {"x"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uniqueSafeNames(c.names, c.reserved), c.expected);
}

TEST(UsdSafeName, PrimvarNamesAvoidTheCurvesOwnNames) {
    // The first widths already clashes with the reserved name and takes _2, which leaves _3 for
    // the second.
    EXPECT_EQ(usdPrimvarNames({"widths", "st", "melanin", "points", "normals", "displayColor",
                               "displayOpacity", "strandId", "widths"}),
              (Names{"widths_2", "st_2", "melanin", "points_2", "normals_2", "displayColor_2",
                     "displayOpacity_2", "strandId_2", "widths_3"}));
}

} // namespace
} // namespace velloran
