/*
 * Builds the path from the name alone, without checking that the icon exists.
 */
#include "app/ui/uiIconPath.h"

namespace velloran::app {

QString uiIconPath(const QString& name) {
    return QStringLiteral(":/velloran/icons/ui_%1.svg").arg(name);
}

} // namespace velloran::app
