#include "app/ui/ShortcutKeys.h"

#include "app/ui/ShortcutTable.h"

namespace velloran::app {

std::string shortcutKeys(std::string_view actionId, int hostMask) {
    // A row whose id matches on another host is skipped: the next row may hold for this one.
    for (const ShortcutRow& row : shortcutTable())
        if (row.id == actionId && (row.hosts & hostMask) != 0)
            return row.keys;
    return {};
}

} // namespace velloran::app
