/*
 * Checks the seven numbers guessed for an eye from the scene's bounds, with a fixed text for
 * bounds that hold nothing.
 */
#include "app/window/eyeGuessText.h"

#include "../../ui/tests/qtPrinters.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(EyeGuessText, FromTheBoundsElseTheDefault) {
    EXPECT_EQ(eyeGuessText(SceneBounds()), QStringLiteral("0, 0, 1, 0, 0, 1, 0.12"));
    // In these rows the position lies 0.67, 0.45 and 0.92 along the box, and the last number is
    // 0.06 of its x size: -1 + 0.67 * 2 = 0.34 and 0.06 * 2 = 0.12.
    EXPECT_EQ(eyeGuessText({{-1, 0, -1}, {1, 2, 1}, true}),
              QStringLiteral("0.34, 0.9, 0.84, 0, 0, 1, 0.12"));
    // Four significant digits in the shortest form.
    EXPECT_EQ(eyeGuessText({{0, 0, 0}, {3, 3, 3}, true}),
              QStringLiteral("2.01, 1.35, 2.76, 0, 0, 1, 0.18"));
    EXPECT_EQ(eyeGuessText({{0, 0, 0}, {1.0f / 3.0f, 1, 1}, true}),
              QStringLiteral("0.2233, 0.45, 0.92, 0, 0, 1, 0.02"));
}

} // namespace
} // namespace velloran::app
