/*
 * Looks up the keys of a shortcut by its id and a host mask. The first table row with exactly that
 * id and a host bit in common with the mask gives the text, and no such row gives an empty one.
 */
#include "app/ui/ShortcutKeys.h"
#include "app/ui/ShortcutTable.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velloran::app {
namespace {

TEST(ShortcutKeysTest, TheFirstRowWithTheIdThatHoldsForTheMaskGivesTheKeys) {
    using namespace std::string_view_literals;
    // The id is a string_view so that a case can hold a zero byte: as a plain C string,
    // "file.open\0" would end early and find the row. With shortcutHostApp | 4 both file.undo rows
    // hold, and the earlier one wins.
    const struct {
        std::string_view id;
        int mask;
        const char* keys;
    } cases[] = {
        {"file.open", shortcutHostApp, "Ctrl+O"},
        {"file.undo", shortcutHostApp, "Ctrl+Z / Ctrl+Y"},
        // The row of this application does not hold for 4: the scan goes on to the next one.
        {"file.undo", 4, "Ctrl+Z / Ctrl+Shift+Z"},
        {"file.undo", shortcutHostApp | 4, "Ctrl+Z / Ctrl+Y"},
        {"file.undo", 1, ""},
        {"brush.menu", shortcutHostApp, ""},
        {"brush.menu", 1, "Y + click"},
        {"brush.menu", 4, "Y"},
        {"brush.leave", shortcutHostApp, ""},
        {"brush.leave", 4, "Esc / right-click"},
        {"graph.add", shortcutHostApp, ""},
        {"graph.add", 1, "Tab"},
        // The ids this application's tool tips name.
        {"brush.radius", shortcutHostApp, "B + drag"},
        {"brush.strength", shortcutHostApp, "M + drag"},
        {"brush.symmetry", shortcutHostApp, "Alt+Shift+X"},
        {"view.frame", shortcutHostApp, "F"},
        {"view.graph", shortcutHostApp, "Tab"},
        {"view.escape", shortcutHostApp, "Esc"},
        // Ids match exactly: case, length and every byte.
        {"File.open", shortcutHostApp, ""},
        {"file.ope", shortcutHostApp, ""},
        {"file.open ", shortcutHostApp, ""},
        {"file.open\0"sv, shortcutHostApp, ""},
        {"", shortcutHostApp, ""},
        {"file.print", shortcutHostApp, ""},
        {"file.open", 0, ""},
        {"file.open", 8, ""},
    };
    // The byte count in the message reveals a trailing space or zero byte that the printed id
    // hides.
    for (const auto& c : cases)
        EXPECT_EQ(shortcutKeys(c.id, c.mask), c.keys)
            << "'" << std::string(c.id) << "' (" << c.id.size() << " bytes), mask " << c.mask;
}

TEST(ShortcutKeysTest, MaskZeroFindsNoRow) {
    // A zero mask shares no bit with any row's hosts, whichever id is asked for.
    for (const ShortcutRow& row : shortcutTable())
        EXPECT_EQ(shortcutKeys(row.id, 0), "") << row.id;
}

} // namespace
} // namespace velloran::app
