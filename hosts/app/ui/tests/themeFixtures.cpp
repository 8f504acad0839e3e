/*
 * Holds what the theme tests share: the built-in names in table order, a guard that switches the
 * theme for a scope, and colour helpers.
 */
#include "themeFixtures.h"

#include "app/ui/themeChoice.h"

#include <cstdlib>

namespace velloran::app::theme {

const std::array<QString, 4> builtInThemes{QStringLiteral("playful"), QStringLiteral("charcoal"),
                                           QStringLiteral("polar"), QStringLiteral("studio")};

// Text that Qt cannot parse gives an invalid colour and no error, so a mistyped literal shows up
// only in the comparison.
QColor hex(const char* literal) { return QColor::fromString(QLatin1StringView(literal)); }

// previous_ is filled before the body calls setTheme; afterwards currentTheme() would already name
// the new theme.
ScopedTheme::ScopedTheme(const QString& name) : previous_(currentTheme()) {
    if (!setTheme(name))
        ADD_FAILURE() << "no theme named " << name.toStdString();
}

ScopedTheme::~ScopedTheme() { setTheme(previous_); }

::testing::AssertionResult colorsNear(const QColor& actual, const QColor& expected, int tolerance) {
    if (actual.isValid() != expected.isValid())
        return ::testing::AssertionFailure()
               << ::testing::PrintToString(actual) << " vs " << ::testing::PrintToString(expected);
    // Both are invalid here, which counts as agreement.
    if (!actual.isValid())
        return ::testing::AssertionSuccess();
    const QColor a = actual.toRgb();
    const QColor e = expected.toRgb();
    const int channels[][2] = {
        {a.red(), e.red()}, {a.green(), e.green()}, {a.blue(), e.blue()}, {a.alpha(), e.alpha()}};
    for (const auto& [got, want] : channels)
        if (std::abs(got - want) > tolerance)
            return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " vs "
                                                 << ::testing::PrintToString(expected);
    return ::testing::AssertionSuccess();
}

} // namespace velloran::app::theme
