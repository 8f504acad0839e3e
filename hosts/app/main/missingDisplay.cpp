/*
 * Settles on one platform list, then walks its entries until one has what it needs; a message
 * comes back only when no entry does, and it names the last problem found.
 */
#include "app/main/missingDisplay.h"

namespace velloran::app {

QString missingDisplay(const QStringList& arguments, const QString& qpaPlatform,
                       const QString& display, const QString& waylandDisplay) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QString platforms = qpaPlatform.isEmpty() ? QStringLiteral("xcb") : qpaPlatform;
    // The bound leaves out an option with no value after it, and the inner step keeps that value
    // from being read as an option.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == u"-platform" || arguments[i] == u"--platform")
            platforms = arguments[++i];
    QString problem;
    for (const QString& entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // "xcb:option=value" gives the plugin options after its name.
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        // For "wayland;xcb" with both variables empty, the message names DISPLAY.
        if (name == u"xcb" && display.isEmpty())
            problem = QStringLiteral("DISPLAY is not set");
        else if (name.startsWith(u"wayland") && waylandDisplay.isEmpty())
            problem = QStringLiteral("WAYLAND_DISPLAY is not set");
        else
            return {};
    }
    // A list without entries, such as ";", counts as reachable.
    if (problem.isEmpty())
        return {};
    return QStringLiteral("cannot open a window: no display (%1); run it on a desktop, or give "
                          "-platform offscreen to a run that ends by itself")
        .arg(problem);
#else
    Q_UNUSED(arguments);
    Q_UNUSED(qpaPlatform);
    Q_UNUSED(display);
    Q_UNUSED(waylandDisplay);
    return {};
#endif
}

} // namespace velloran::app
