// The main of the application's test binaries: a QApplication on the binary's platform
// (VELLORAN_APP_TEST_PLATFORM), with its settings, data and cache folders in a fresh temporary
// folder so that no test reads or writes the user's.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Test discovery runs at build time, where there may be no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    qputenv("QT_QPA_PLATFORM", VELLORAN_APP_TEST_PLATFORM);
    // Otherwise Qt's offscreen platform makes GLX contexts whenever a display is reachable.
    if (std::strcmp(VELLORAN_APP_TEST_PLATFORM, "offscreen") == 0)
        qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder for the tests\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());

    QCoreApplication::setOrganizationName(QStringLiteral("Velloran"));
    QCoreApplication::setApplicationName(QStringLiteral("Velloran"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
