/*
 * Holds the theme folder in one static string. ScopedThemeFolder swaps it and later restores what
 * it found, changing the revision both times so that cached themes reload; nested scopes must
 * therefore end in reverse order.
 */
#include "app/ui/themeFolder.h"

#include "app/ui/detail/themeRevision.h"

namespace velloran::app::theme {
namespace {

QString& currentThemeFolder() {
    static QString folder = builtInThemeFolder.toString();
    return folder;
}

} // namespace

const QString& themeFolder() { return currentThemeFolder(); }

ScopedThemeFolder::ScopedThemeFolder(const QString& folder) : previous_(currentThemeFolder()) {
    currentThemeFolder() = folder;
    detail::changeThemeRevision();
}

ScopedThemeFolder::~ScopedThemeFolder() {
    currentThemeFolder() = previous_;
    detail::changeThemeRevision();
}

} // namespace velloran::app::theme
