#pragma once

#include <QString>

namespace velloran::app {

// "Velloran", then " - " and the groom's file name when one is open (`name` not empty), then
// " *" when it has unsaved changes.
QString windowTitleText(const QString& name, bool modified);

} // namespace velloran::app
