#include "app/ui/ShortcutKeys.h"

#include <array>

namespace velloran::app {
namespace {

struct ShortcutKeysRow {
    std::string_view id;
    std::string_view keys;
    int contexts;
};

// The rows of the main window's shortcut table, which fills them in.
constexpr std::array<ShortcutKeysRow, 0> shortcutKeysRows{};

} // namespace

std::string shortcutKeys(std::string_view actionId, int contextMask) {
    for (const ShortcutKeysRow& row : shortcutKeysRows)
        if (row.id == actionId && (row.contexts & contextMask) != 0)
            return std::string(row.keys);
    return {};
}

} // namespace velloran::app
