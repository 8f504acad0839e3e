#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace velloran::app::theme {

// The theme of a run that chose none, and the parent of a theme without "extends".
inline constexpr QStringView defaultThemeName = u"playful";
// The user setting that holds the chosen theme's name.
inline constexpr QStringView themeSettingsKey = u"ui/theme";

// The installed themes: the "*.json" files of the theme folder without ".json", sorted.
QStringList themeNames();
// "dark_blue" gives "Dark Blue": parts between underscores and spaces, each capitalised.
QString themeLabel(const QString& name);

// The theme the accessors read; "playful" until setTheme changes it.
const QString& currentTheme();
// Makes an installed theme (exact name) current; false and no change for any other name.
bool setTheme(const QString& name);

// The stored choice when it names an installed theme, else "playful".
QString savedTheme();
// Stores the choice, unchecked; the running theme stays.
void saveTheme(const QString& name);

} // namespace velloran::app::theme
