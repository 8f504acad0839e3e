/*
 * Feeds missingDisplay a table of command lines and environment values and checks which display
 * variable, if any, it reports. The values are passed as arguments, so the test neither reads nor
 * changes the real environment.
 */
#include "app/main/missingDisplay.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The last `-platform` option wins over the environment's platform, and xcb is assumed when
// neither names one. Text after a colon is ignored, so `xcb:nograb` counts as xcb. A list such as
// `wayland;xcb` passes if one entry is reachable; if none is, the message names the last entry's
// variable.
TEST(missingDisplay, NamesTheVariableThePlatformWouldNeed) {
    const struct {
        const char* name;
        QStringList arguments;
        QString qpaPlatform;
        QString display;
        // The two variables do not stand in for each other: plain wayland with DISPLAY set to `:3`
        // still lacks WAYLAND_DISPLAY.
        QString waylandDisplay;
        // Empty: reachable.
        QString missing;
    } cases[] = {
        {"xcb by default", {}, {}, {}, {}, "DISPLAY"},
        {"xcb with a display", {}, {}, ":3", {}, {}},
        {"offscreen by the environment", {}, "offscreen", {}, {}, {}},
        {"offscreen by the option", {"-platform", "offscreen"}, {}, {}, {}, {}},
        {"two dashes", {"--platform", "offscreen"}, "xcb", {}, {}, {}},
        {"the option over the environment", {"-platform", "xcb"}, "offscreen", {}, {}, "DISPLAY"},
        {"the last option", {"-platform", "offscreen", "-platform", "xcb"}, {}, {}, {}, "DISPLAY"},
        {"a trailing option has no value", {"-platform"}, {}, {}, {}, "DISPLAY"},
        {"plugin options", {}, "xcb:nograb", {}, {}, "DISPLAY"},
        {"wayland", {}, "wayland", ":3", {}, "WAYLAND_DISPLAY"},
        {"wayland with its display", {}, "wayland-egl", {}, "wayland-0", {}},
        {"a fallback that is reachable", {}, "wayland;xcb", ":3", {}, {}},
        {"no fallback reachable", {}, "wayland;xcb", {}, {}, "DISPLAY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The program's name goes first, as in a real argument list.
        const QString problem =
            missingDisplay(QStringList{QStringLiteral("Velloran")} + c.arguments, c.qpaPlatform,
                           c.display, c.waylandDisplay);
        if (c.missing.isEmpty()) {
            EXPECT_EQ(problem.toStdString(), "");
        } else {
            EXPECT_EQ(problem.toStdString(),
                      "cannot open a window: no display (" + c.missing.toStdString() +
                          " is not set); run it on a desktop, or give -platform offscreen to a "
                          "run that ends by itself");
        }
    }
}

} // namespace
} // namespace velloran::app
