/*
 * Builds the window title; without a name, `modified` is ignored and the title stays "Velloran".
 */
#include "app/window/windowTitleText.h"

namespace velloran::app {

QString windowTitleText(const QString& name, bool modified) {
    QString title = QStringLiteral("Velloran");
    if (!name.isEmpty()) {
        title += QStringLiteral(" - ") + name;
        if (modified)
            title += QStringLiteral(" *");
    }
    return title;
}

} // namespace velloran::app
