#include "app/ui/withShortcut.h"

#include "app/ui/ShortcutKeys.h"

namespace velloran::app {

QString withShortcutKeys(const QString& text, const std::string& keys) {
    if (keys.empty())
        return text;
    return text + QStringLiteral(" (") + QString::fromStdString(keys) + u')';
}

QString withShortcut(const QString& text, std::string_view actionId) {
    // Tool tips belong to this application's windows: context bit 2.
    return withShortcutKeys(text, shortcutKeys(actionId, 2));
}

} // namespace velloran::app
