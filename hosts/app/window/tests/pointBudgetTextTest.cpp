/*
 * Checks the label of a point budget given in thousands, from no limit to the largest values.
 */
#include "app/window/pointBudgetText.h"

#include "../../ui/tests/qtPrinters.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// Halves round up: 0.5 gives 1 k and 2.5 gives 3 k, where rounding to even would give 2 k.
TEST(PointBudgetText, NoLimitBelowHalfAThousandElseRoundedThousands) {
    const struct {
        double thousands;
        const char* text;
    } cases[] = {{0.0, "no limit"},         {0.49, "no limit"},
                 {0.5, "1 k points"},       {1.0, "1 k points"},
                 {2.5, "3 k points"},       {300.0, "300 k points"},
                 {2500.0, "2500 k points"}, {1000000.0, "1000000 k points"}};
    for (const auto& c : cases)
        EXPECT_EQ(pointBudgetText(c.thousands), QString::fromLatin1(c.text)) << c.thousands;
}

} // namespace
} // namespace velloran::app
