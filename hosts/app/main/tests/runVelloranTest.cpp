/*
 * Runs the program's entry with a fake window and checks what surrounds the scripted steps: how
 * each class of run configures, sizes and shows its window, and which errors end it before a
 * window is made. Themes, environment variables and the numeric locale belong to the whole
 * process. A test that changes one therefore reads what it needs after the run and then puts the
 * default back, or the next test would start from its leftovers.
 */
#include "runFake.h"

#include "app/main/programVersion.h"
#include "app/ui/WindowFit.h"
#include "app/ui/logFile.h"
#include "app/ui/themeChoice.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace velloran::app {
namespace {

// A run that shows a window to be used or measured asks its viewport to warm look-dev's shaders
// once per program version, with a stamp in the cache folder.
QString shaderStampCall() {
    // Built from programVersion, so a new version needs no edit in the expected calls.
    return QStringLiteral("setShaderStamp(lookdev-shaders-%1)").arg(programVersion);
}

TEST(runVelloranClasses, AnInteractiveRunLogsFitsAndShowsItsWindow) {
    // The run gets no --theme, so the theme it ends with is expected to be this saved one.
    theme::saveTheme("polar");
    const FakeRun run = runFake({}, [](FakeRunWindow& w) {
        w.window.resize(5000, 4000);
        quitOnceRunning(w);
    });
    // An interactive run logs to a file; this ends the logging so that it does not outlast the
    // run.
    stopLogging();
    // Read the theme before resetting it: once the default is back, the run's choice is gone.
    const QString saved = theme::currentTheme();
    theme::setTheme(theme::defaultThemeName.toString());
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(saved, "polar");
    EXPECT_TRUE(
        QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          "/Velloran/logs/Velloran.log"));
    // Without scripted options the configuration is the whole list, so a step that runs unasked
    // fails here.
    EXPECT_EQ(lines(run.calls),
              lines({"setLookdev(true)", "setScalpShown(true)", shaderStampCall(),
                     "setAsyncCommits(true)", "setAsyncDabs(true)", "setInteractive(true)",
                     "loadUiSettings()", "setBackgroundWork(true)"}));
    // The expected size is worked out from the screen the test runs on, as the available area
    // differs between machines.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(run.windowSize,
              theme::fittedSize(QSize(5000, 4000), available, 0.92, QSize(640, 400)));
    EXPECT_TRUE(run.shown);
}

// A UI screenshot or live benchmark sizes the window from --size, with 0x0 raised to 320x240, or
// from the default 1280x720. Other batch runs leave the window at its 100x100, even when
// --screenshot is given a size. A density of 0 makes no call, while a point budget of 0 does and
// one of -1 does not. Only the live benchmark here gets the shader stamp and asynchronous work.
TEST(runVelloranClasses, ConfigureTheWindowForTheirRun) {
    QTemporaryDir folder;
    const QString shot = folder.filePath("u.png");
    const struct {
        QStringList arguments;
        QStringList configuration;
        QSize size;
        bool shown;
    } cases[] = {
        {{"--ui-screenshot", shot, "--size", "0x0"},
         {"setLookdev(true)", "setScalpShown(true)", "setAsyncCommits(false)",
          "setAsyncDabs(false)", "setInteractive(false)"},
         {320, 240},
         true},
        // An export with a UI screenshot is a UI screenshot run, shown, whose export runs.
        {{"--ui-screenshot", shot, "--export-usd", "o.usda", "--size", "800x600"},
         {"setLookdev(true)", "setScalpShown(true)", "setAsyncCommits(false)",
          "setAsyncDabs(false)", "setInteractive(false)", "exportTo(usd, o.usda, 1..1:1)"},
         {800, 600},
         true},
        {{"--live-benchmark", "3", "--size", "1000x300", "--no-lookdev", "--hide-scalp"},
         {"setLookdev(false)", "setScalpShown(false)", shaderStampCall(), "setAsyncCommits(true)",
          "setAsyncDabs(true)", "setInteractive(false)"},
         {1000, 300},
         true},
        {{"--screenshot",
          folder.filePath("s.png"),
          "--size",
          "1000x300",
          "--gpu-preview",
          "on",
          "--density",
          "0",
          "--point-budget",
          "0",
          "--material",
          "red",
          "--lighting",
          "rim",
          "--quality",
          "refine",
          "--interactive-quality",
          "full",
          "--tonemap",
          "agx"},
         {"setGpuPreview(true)", "setPointBudget(0)", "applyMaterial(red)", "applyLighting(rim)",
          "setQuality(refine)", "setInteractiveQuality(full)", "setTonemap(agx)",
          "setLookdev(true)", "setScalpShown(true)", "setAsyncCommits(false)",
          "setAsyncDabs(false)", "setInteractive(false)"},
         {100, 100},
         false},
        // A batch run that ends with a UI screenshot shows the window it grabs.
        {{"--draw-dabs", "--ui-screenshot", shot},
         {"setLookdev(true)", "setScalpShown(true)", "setAsyncCommits(false)",
          "setAsyncDabs(false)", "setInteractive(false)"},
         {1280, 720},
         true},
        {{"--draw-dabs", "--density", "0.25", "--point-budget", "-1"},
         {"setDensity(0.25)", "setLookdev(true)", "setScalpShown(true)", "setAsyncCommits(false)",
          "setAsyncDabs(false)", "setInteractive(false)"},
         {100, 100},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The window starts at 100x100, a size no row asks for, so a run that leaves it alone can
        // be told from one that resizes it.
        const FakeRun run = runFake(c.arguments, [](FakeRunWindow& w) {
            w.window.resize(100, 100);
            w.picture = QImage(4, 4, QImage::Format_RGB32);
            w.liveSummary = "done";
        });
        EXPECT_EQ(run.code, 0) << run.messages.toStdString();
        // Only the first calls are compared, as many as the row lists; scripted steps after them
        // are not this test's concern.
        EXPECT_EQ(lines(run.calls.mid(0, c.configuration.size())), lines(c.configuration));
        EXPECT_EQ(run.windowSize, c.size);
        EXPECT_EQ(run.shown, c.shown);
    }
}

// Only the exact value "0" switches the work off. An unset variable, an empty one and "00" all
// leave it on, and each variable acts on its own switch alone.
TEST(runVelloranClasses, AsynchronousWorkFollowsItsSwitches) {
    const struct {
        const char* commits;
        const char* dabs;
        QString expected;
    } cases[] = {
        {"0", nullptr, "setAsyncCommits(false) setAsyncDabs(true)"},
        {nullptr, "0", "setAsyncCommits(true) setAsyncDabs(false)"},
        {"", "00", "setAsyncCommits(true) setAsyncDabs(true)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // A null value removes the variable, so that neither the previous row nor the shell that
        // started the tests can supply one.
        const auto set = [](const char* name, const char* value) {
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        };
        set("VELLORAN_APP_ASYNC_COMMITS", c.commits);
        set("VELLORAN_APP_ASYNC_DABS", c.dabs);
        // A live benchmark is used because batch runs turn both switches off whatever the
        // environment says.
        const FakeRun run =
            runFake({"--live-benchmark", "1"}, [](FakeRunWindow& w) { w.liveSummary = "done"; });
        qunsetenv("VELLORAN_APP_ASYNC_COMMITS");
        qunsetenv("VELLORAN_APP_ASYNC_DABS");
        EXPECT_EQ(
            (run.callsOf("setAsyncCommits") + run.callsOf("setAsyncDabs")).join(' ').toStdString(),
            c.expected.toStdString());
    }
}

// The theme is checked before the window is made, so a bad name costs no window and gives 2, the
// code of a bad command line. The second run differs only in the name and gets through.
TEST(runVelloranClasses, AnUnknownThemeEndsBeforeTheWindow) {
    const FakeRun run = runFake({"--theme", "nope", "--draw-dabs"});
    EXPECT_EQ(run.code, 2);
    EXPECT_FALSE(run.windowMade);
    EXPECT_EQ(run.messages.toStdString(),
              "Velloran: no theme named nope (themes: charcoal, playful, polar, studio)\n");

    const FakeRun chosen = runFake({"--theme", "studio", "--draw-dabs"});
    const QString current = theme::currentTheme();
    theme::setTheme(theme::defaultThemeName.toString());
    EXPECT_EQ(chosen.code, 0);
    EXPECT_EQ(current, "studio");
}

// Arguments are read from left to right and the first that decides ends the reading: --help before
// --bogus prints the usage and gives 0, while --bogus before --help gives 2. The usage goes to the
// results and the error to the messages, never both.
TEST(runVelloranClasses, ReadingEndsBeforeTheWindow) {
    const FakeRun usage = runFake({"--help", "--bogus"});
    EXPECT_EQ(usage.code, 0);
    EXPECT_FALSE(usage.windowMade);
    EXPECT_TRUE(usage.results.startsWith("usage: Velloran [file.groom"));
    EXPECT_EQ(usage.messages, "");

    const FakeRun unknown = runFake({"--bogus", "--help"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_FALSE(unknown.windowMade);
    EXPECT_EQ(unknown.results, "");
    EXPECT_EQ(unknown.messages, "Velloran: unknown option --bogus\n");
}

// A locale that writes decimal commas, as QApplication takes from the user on Linux; empty
// when none is installed.
std::string commaLocale() {
    // The locale found stays in force on return, which the caller relies on. setlocale gives null
    // for a locale that is not installed, and the decimal point is checked as well because the
    // name alone does not prove a comma.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, name) &&
            std::string(std::localeconv()->decimal_point) == ",")
            return name;
    // An installed locale without a comma may have been set by the loop, so go back to "C" before
    // reporting none.
    std::setlocale(LC_NUMERIC, "C");
    return {};
}

TEST(runVelloranNumbers, ReadAndPrintInCFormUnderACommaLocale) {
    const std::string locale = commaLocale();
    if (locale.empty())
        GTEST_SKIP() << "no locale with decimal commas is installed";
    // Covers both directions: 0.5 has to be read with a point, and the benchmark times have to be
    // printed with one.
    const FakeRun run = runFake({"--density", "0.5", "--benchmark", "2"});
    // Taken before the reset below, so that it shows the locale the run left and not the one this
    // test restores.
    const std::string decimalPoint = std::localeconv()->decimal_point;
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(decimalPoint, ".");
    EXPECT_EQ(lines(run.callsOf("setDensity")), "setDensity(0.5)");
    EXPECT_TRUE(run.results.contains("2.50 ms/frame (GPU 1.25 ms)")) << run.results.toStdString();
}

} // namespace
} // namespace velloran::app
