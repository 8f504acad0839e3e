// The main of the application's test binaries: a QApplication on the platform the environment
// names, else the binary's (VELLORAN_APP_TEST_PLATFORM), with contexts of the application's
// surface format and its settings, data and cache folders in a fresh temporary folder so that no
// test reads or writes the user's. Compiled shaders are kept beside the binary for all its runs.
#include "app/render/setDefaultSurfaceFormat.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Test discovery runs at build time, where there may be no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    // A platform the environment sets wins: ctest runs the Gl suites on xcb.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", VELLORAN_APP_TEST_PLATFORM);
    // Otherwise Qt's offscreen platform makes GLX contexts whenever a display is reachable.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");

    // A read of a session lent to a command is a fault: a user's run logs it, a test stops.
    qputenv("VELLORAN_SLIPS_ABORT", "1");

    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder for the tests\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    // A fresh cache folder would make every process compile every shader again: seconds on a
    // CPU rasteriser, most of a shown-window test. Tests that need a cold cache set their own.
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path shaders = binary.parent_path() / "shadercache";
        if (!qEnvironmentVariableIsSet("VELLORAN_GL_CACHE"))
            qputenv("VELLORAN_GL_CACHE", (shaders / "kernels").c_str());
        // Mesa makes only the last folder of its path, and turns its cache off without it.
        if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DIR")) {
            std::filesystem::create_directories(shaders / "mesa", error);
            qputenv("MESA_SHADER_CACHE_DIR", (shaders / "mesa").c_str());
        }
    }

    QCoreApplication::setOrganizationName(QStringLiteral("Velloran"));
    QCoreApplication::setApplicationName(QStringLiteral("Velloran"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    velloran::app::setDefaultSurfaceFormat();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
