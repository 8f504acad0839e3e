#pragma once

#include "qtPrinters.h"

#include "app/ui/themeFolder.h"

#include <QColor>
#include <QString>

#include <gtest/gtest.h>

#include <array>

namespace velloran::app::theme {

// The built-in themes in the order of the tables: playful, charcoal, polar, studio.
extern const std::array<QString, 4> builtInThemes;

// The colour of a "#" literal.
QColor hex(const char* literal);

// Makes an installed theme current while it lives; the previous one afterwards.
class ScopedTheme {
public:
    explicit ScopedTheme(const QString& name);
    ~ScopedTheme();
    ScopedTheme(const ScopedTheme&) = delete;
    ScopedTheme& operator=(const ScopedTheme&) = delete;

private:
    QString previous_;
};

// Tests over the test-only themes of ":/test-themes" (with a copy of playful).
class TestThemesTest : public ::testing::Test {
    ScopedThemeFolder folder_{QStringLiteral(":/test-themes")};
};

// Whether two colours agree within `tolerance` of 255 in each channel and alpha, as mixing and
// lightening round in Qt's 16-bit channels.
::testing::AssertionResult colorsNear(const QColor& actual, const QColor& expected,
                                      int tolerance = 1);

} // namespace velloran::app::theme
