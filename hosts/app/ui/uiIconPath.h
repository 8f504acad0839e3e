#pragma once

#include <QString>

namespace velloran::app {

// The resource path of a user-interface icon: ":/velloran/icons/ui_<name>.svg".
QString uiIconPath(const QString& name);

} // namespace velloran::app
