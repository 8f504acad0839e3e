/*
 * Checks how shortcut keys are appended to a tool tip, first with the keys given and then with the
 * keys looked up by an action's id.
 */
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

TEST(withShortcutTest, TheKeysComeFromThisApplicationsRowsOfTheTable) {
    EXPECT_EQ(withShortcut(QStringLiteral("Frame the groom"), "view.frame"),
              QStringLiteral("Frame the groom (F)"));
    // An action with more than one shortcut lists them in a single pair of parentheses, separated
    // by " / ".
    EXPECT_EQ(withShortcut(QStringLiteral("Undo"), "file.undo"),
              QStringLiteral("Undo (Ctrl+Z / Ctrl+Y)"));
    // Rows of the other hosts only: the tool tip stays as it is.
    for (const char* id : {"brush.menu", "brush.leave", "graph.add", "no.such"})
        EXPECT_EQ(withShortcut(QStringLiteral("Add a node"), id), QStringLiteral("Add a node"))
            << id;
}

} // namespace
} // namespace velloran::app
