/*
 * Keeps the current theme's name in one static string and accepts only names that have a file in
 * the theme folder at the time of the call. A successful setTheme also changes the theme revision,
 * which makes the lookups reload the merged theme. The saved choice is separate: it takes effect
 * only when a caller passes it to setTheme.
 */
#include "app/ui/themeChoice.h"

#include "app/ui/detail/themeRevision.h"
#include "app/ui/themeFolder.h"

#include <QDir>
#include <QSettings>

namespace velloran::app::theme {
namespace {

// Function-local, so it is built from the default name whatever order statics start in.
QString& currentThemeName() {
    static QString name = defaultThemeName.toString();
    return name;
}

} // namespace

QStringList themeNames() {
    QStringList names =
        QDir(themeFolder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::NoSort);
    // Sorted while ".json" is still on, so "a-b" comes before "a": '-' sorts below '.'.
    names.sort(Qt::CaseSensitive);
    for (QString& name : names)
        name.chop(5);
    return names;
}

QString themeLabel(const QString& name) {
    // Empty parts are skipped, so part[0] exists even for names such as "_dark__blue".
    QStringList parts = QString(name).replace(u'_', u' ').split(u' ', Qt::SkipEmptyParts);
    for (QString& part : parts)
        part[0] = part[0].toUpper();
    return parts.join(u' ');
}

const QString& currentTheme() { return currentThemeName(); }

bool setTheme(const QString& name) {
    if (!themeNames().contains(name, Qt::CaseSensitive))
        return false;
    currentThemeName() = name;
    detail::changeThemeRevision();
    return true;
}

QString savedTheme() {
    const QString saved =
        QSettings().value(themeSettingsKey, defaultThemeName.toString()).toString();
    return themeNames().contains(saved, Qt::CaseSensitive) ? saved : defaultThemeName.toString();
}

void saveTheme(const QString& name) { QSettings().setValue(themeSettingsKey, name); }

} // namespace velloran::app::theme
