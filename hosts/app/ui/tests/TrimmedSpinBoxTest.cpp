/*
 * Checks that a spin box with three decimals shows rounded values without superfluous zeros or a
 * minus before zero.
 */
#include "qtPrinters.h"

#include "app/ui/TrimmedSpinBox.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(TrimmedSpinBoxTest, ValuesShowWithoutTrailingZerosOrANegativeZero) {
    TrimmedSpinBox box;
    box.setRange(-1000, 1000);
    box.setDecimals(3);
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.5, "0.5"},        {1, "1"},    {-0.0001, "0"}, {-2.25, "-2.25"},
                 {12.3456, "12.346"}, {100, "100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        box.setValue(c.value);
        EXPECT_EQ(box.text(), QString::fromLatin1(c.text));
        // setValue() has rounded the stored value, but this call gets the raw one, so -0.0001 must
        // lose its sign here too.
        EXPECT_EQ(box.textFromValue(c.value), QString::fromLatin1(c.text));
    }
}

} // namespace
} // namespace velloran::app
