/*
 * Adds an action's shortcut keys to its tool tip, in one step for the lookup and one for the
 * format.
 */
#include "app/ui/withShortcut.h"

#include "app/ui/ShortcutKeys.h"
#include "app/ui/ShortcutTable.h"

namespace velloran::app {

QString withShortcutKeys(const QString& text, const std::string& keys) {
    if (keys.empty())
        return text;
    // "Save" with "Ctrl+S" gives "Save (Ctrl+S)".
    return text + QStringLiteral(" (") + QString::fromStdString(keys) + u')';
}

QString withShortcut(const QString& text, std::string_view actionId) {
    return withShortcutKeys(text, shortcutKeys(actionId, shortcutHostApp));
}

} // namespace velloran::app
