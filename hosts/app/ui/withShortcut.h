#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace velloran::app {

// The tool tip followed by " (keys)", or unchanged when the keys (UTF-8) are empty.
QString withShortcutKeys(const QString& text, const std::string& keys);

// The tool tip with the keys the shortcut table lists for the action in this application.
QString withShortcut(const QString& text, std::string_view actionId);

} // namespace velloran::app
