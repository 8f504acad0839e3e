// The program's screenshots of the user interface at a device pixel ratio of 1.5: each state of
// the window comes out at the window's size in device pixels.
#include "ProgramRunner.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// A state of the window to capture, as the options that bring it about; they are added after those
// that all the shots share.
struct ScaledShot {
    // Ends up in the test's name and in the name given to the picture, so keep it unique and
    // alphanumeric.
    const char* name;
    QStringList state;
};

void PrintTo(const ScaledShot& shot, std::ostream* out) { *out << shot.name; }

// Adding a state takes one row, as the size expected of the picture is the same for all.
const ScaledShot scaledShots[] = {
    {"PresetsMenu", {QStringLiteral("--ui-menu"), QStringLiteral("presets")}},
    {"ReloadPrompt", {QStringLiteral("--ui-prompt"), QStringLiteral("reload")}},
    {"AllHovered", {QStringLiteral("--ui-hover"), QStringLiteral("all")}},
    {"ExportMode", {QStringLiteral("--ui-mode"), QStringLiteral("export")}},
    {"CardsMode", {QStringLiteral("--ui-mode"), QStringLiteral("cards")}},
    {"BrushPanel", {QStringLiteral("--ui-panel"), QStringLiteral("brush")}},
};

class ScaledUiScreenshots : public testing::TestWithParam<ScaledShot> {};

TEST_P(ScaledUiScreenshots, ComeOutAtTheWindowsDevicePixels) {
    const ScaledShot& shot = GetParam();
    const ProgramRunner runner;
    const QStringList arguments =
        QStringList{ProgramRunner::sampleGroom(), QStringLiteral("--ui-screenshot"),
                    QStringLiteral("u.png"), QStringLiteral("--size"), QStringLiteral("1280x800")} +
        shot.state;
    // Qt multiplies the device pixel ratio by this factor. The size asked for is in logical
    // pixels, so 1280x800 becomes 1280 * 1.5 = 1920 by 800 * 1.5 = 1200 pixels.
    const ProgramRun run = runner.run(arguments, {QStringLiteral("QT_SCALE_FACTOR=1.5")});
    SCOPED_TRACE("standard error:\n" + run.err.toStdString());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("Velloran: wrote u.png (1920x1200, the window with its UI)")))
        << run.out.toStdString();
    const QImage image = runner.picture(QStringLiteral("u.png"),
                                        QStringLiteral("scaled-") + QLatin1String(shot.name));
    // Measures the picture itself, since the line above shows only what the program says it wrote.
    EXPECT_EQ(image.size(), QSize(1920, 1200));
}

INSTANTIATE_TEST_SUITE_P(OnTheSample, ScaledUiScreenshots, testing::ValuesIn(scaledShots),
                         [](const testing::TestParamInfo<ScaledShot>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace velloran::app
