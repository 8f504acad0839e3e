#pragma once

#include <QString>
#include <QStringList>

namespace velloran::app {

// Why the window system the application object would use cannot be reached, or empty when it
// can. The platform is the arguments' last -platform (or --platform), else `qpaPlatform` (a
// QT_QPA_PLATFORM value, which may list fallbacks separated by ";"), else xcb; xcb needs
// `display` and wayland `waylandDisplay` not empty, every other platform is taken as reachable.
// Elsewhere than on X11 and Wayland systems it is always empty.
QString missingDisplay(const QStringList& arguments, const QString& qpaPlatform,
                       const QString& display, const QString& waylandDisplay);

} // namespace velloran::app
