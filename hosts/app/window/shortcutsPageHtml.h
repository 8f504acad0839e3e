#pragma once

#include "app/ui/ShortcutTable.h"

#include <QColor>
#include <QString>

#include <vector>

namespace velloran::app {

// The help panel's shortcut reference: one HTML table with a heading (bold, in the heading
// colour) wherever the group changes and one line of keys and description per row; every text
// HTML-escaped.
QString shortcutsPageHtml(const std::vector<ShortcutRow>& rows, const QColor& headingColor);

} // namespace velloran::app
