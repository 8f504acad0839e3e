#include "qtPrinters.h"

#include "app/ui/withShortcut.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(withShortcutTest, TheKeysFollowTheTextInParentheses) {
    EXPECT_EQ(withShortcutKeys(QStringLiteral("The brush circle in pixels"), "B + drag"),
              QStringLiteral("The brush circle in pixels (B + drag)"));
    EXPECT_EQ(withShortcutKeys(QStringLiteral("Frame the groom"), "Ctrl+\xe2\x87\xa7"),
              QStringLiteral("Frame the groom (Ctrl+\u21e7)"));
    EXPECT_EQ(withShortcutKeys(QStringLiteral("Frame the groom"), ""),
              QStringLiteral("Frame the groom"));
}

} // namespace
} // namespace velloran::app
