// The resource trees and the current theme are set up before main: this main reads them first
// thing, then lets its test report what it found.
#include "app/ui/themeChoice.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace {

bool themeOpened = false;
bool iconOpened = false;
QString themeAtStart;

bool opensWithContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && !file.readAll().isEmpty();
}

TEST(resourcesAtStartOfMainTest, ThemeFileIconAndThemeNameAreReadyBeforeMain) {
    EXPECT_TRUE(themeOpened);
    EXPECT_TRUE(iconOpened);
    EXPECT_EQ(themeAtStart, QStringLiteral("playful"));
}

} // namespace

int main(int argc, char** argv) {
    themeOpened = opensWithContent(QStringLiteral(":/velloran/themes/playful.json"));
    iconOpened = opensWithContent(QStringLiteral(":/velloran/icons/ui_close.svg"));
    themeAtStart = velloran::app::theme::currentTheme();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
