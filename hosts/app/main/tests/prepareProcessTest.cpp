/*
 * Checks the process-wide settings that prepareProcess makes from the arguments and the
 * environment: Qt's high-DPI switch and the default surface format. Both outlive a call, so the
 * tests put them back at their end for whatever runs later in the same process.
 */
#include "app/main/prepareProcess.h"

#include "app/render/setDefaultSurfaceFormat.h"

#include <QSurfaceFormat>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <vector>

namespace velloran::app {
namespace {

// Builds an argv with the program's name in front. The const_cast only fits the parameter type:
// the strings are literals, so prepareProcess must not write to them.
void prepare(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "Velloran");
    prepareProcess(int(arguments.size()), const_cast<char**>(arguments.data()));
}

// Null removes the variable, while an empty string sets it to an empty value. The cases below rely
// on that difference.
void setVariable(const char* name, const char* value) {
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

// The option must match exactly, so `--ui-screenshot=u.png` and the upper-case form change
// nothing. A variable that is already set keeps its value, even an empty one.
TEST(prepareProcess, AUiScreenshotAnywhereTurnsHighDpiScalingOff) {
    const struct {
        std::vector<const char*> arguments;
        const char* before;
        const char* after;
    } cases[] = {
        {{"--ui-screenshot", "u.png"}, nullptr, "0"},
        // Even as the value of another option.
        {{"--theme", "--ui-screenshot"}, nullptr, "0"},
        {{"--ui-screenshot", "u.png"}, "1", "1"},
        {{"--ui-screenshot", "u.png"}, "", ""},
        {{"--ui-screenshot=u.png", "--UI-SCREENSHOT"}, nullptr, nullptr},
        {{}, nullptr, nullptr},
    };
    const QByteArray saved = qgetenv("QT_ENABLE_HIGHDPI_SCALING");
    // Asked apart from the value, so that a variable set to nothing is restored as set and not
    // removed.
    const bool wasSet = qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments.front());
        setVariable("QT_ENABLE_HIGHDPI_SCALING", c.before);
        prepare(c.arguments);
        // Comparing values alone would not do, because an unset variable also reads as equal to an
        // empty one.
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(qgetenv("QT_ENABLE_HIGHDPI_SCALING"), c.after);
        }
    }
    setVariable("QT_ENABLE_HIGHDPI_SCALING", wasSet ? saved.constData() : nullptr);
    // The calls above also replaced the default surface format.
    setDefaultSurfaceFormat();
}

// The value is read as a number: `7` turns the sync off (interval 0), while `abc` counts as zero
// and leaves it on (interval 1), just like `0` or no variable.
TEST(prepareProcess, VerticalSyncIsOffForANonZeroNumber) {
    const struct {
        const char* value;
        int swapInterval;
    } cases[] = {{"1", 0}, {"7", 0}, {"abc", 1}, {"0", 1}, {nullptr, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        setVariable("VELLORAN_APP_NO_VSYNC", c.value);
        prepare({});
        const QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        EXPECT_EQ(format.swapInterval(), c.swapInterval);
        // The switch keeps the application's context version and profile.
        EXPECT_EQ(format.majorVersion(), 4);
        EXPECT_EQ(format.minorVersion(), 5);
        EXPECT_EQ(format.profile(), QSurfaceFormat::CoreProfile);
        EXPECT_EQ(format.depthBufferSize(), 24);
    }
    qunsetenv("VELLORAN_APP_NO_VSYNC");
    setDefaultSurfaceFormat();
}

} // namespace
} // namespace velloran::app
