#pragma once

#include <QString>
#include <QStringView>

namespace velloran::app::theme {

// The resource folder of the built-in theme files, "<name>.json" each.
inline constexpr QStringView builtInThemeFolder = u":/velloran/themes";

// The folder theme files are read from: the built-in one unless a test points elsewhere.
const QString& themeFolder();

// Reads themes from another resource folder while it lives, so tests can install themes of
// their own without changing the built-in list.
class ScopedThemeFolder {
public:
    explicit ScopedThemeFolder(const QString& folder);
    ~ScopedThemeFolder();
    ScopedThemeFolder(const ScopedThemeFolder&) = delete;
    ScopedThemeFolder& operator=(const ScopedThemeFolder&) = delete;

private:
    QString previous_;
};

} // namespace velloran::app::theme
