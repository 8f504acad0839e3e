/*
 * Runs the program's UI screenshot mode over a fake window and checks the exit code, the printed
 * text, the recorded window calls and the picture file. A script passed to runFake sets the window
 * up before the run: `picture` is what a capture yields, and `failing` names the calls that must
 * fail. The window records its calls in order, and the tests compare them with one shared list of
 * expected state calls. The watchdog test goes round runFake and calls endUiScreenshot itself,
 * because it needs a short limit of its own.
 */
#include "app/main/endUiScreenshot.h"

#include "app/main/RunOptions.h"
#include "runFake.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The options stand in another order than the calls they cause: the search comes first here and
// last in uiStateCalls. A match therefore shows that the order is the program's own and not the
// command line's. `--ui-graph` closes the list so that no argument follows that it could take as
// its on or off.
const QStringList uiStateOptions = {
    "--ui-search",      "hair",           "--ui-look-tab", "render", "--ui-prompt", "reload",
    "--ui-menu",        "presets",        "--ui-hover",    "all",    "--ui-panel",  "brush",
    "--ui-paint-param", "clump.strength", "--ui-node",     "clump",  "--ui-preset", "short",
    "--ui-graph",
};

// The order matters twice: the first test compares the whole list, and the failure test takes its
// prefixes. `clump.strength` arrives as two arguments, split at the dot.
const QStringList uiStateCalls = {
    "setGraphVisible(true)", "applyPreset(short)",
    "selectNode(clump)",     "paintParam(clump, strength, vertices)",
    "showSidePanel(brush)",  "showHover(all)",
    "showMenu(presets)",     "showPrompt(reload)",
    "showLookTab(render)",   "showSearch(hair)",
};

// Picks the state calls out of everything the window recorded, keeping the order of the run. Only
// the name before the parenthesis is compared, so a call with wrong arguments is kept and shows up
// as a difference: `showMenu(other)` would still be listed. The names in uiStateCalls must stay
// distinct, or a call would be added twice.
QStringList uiStateCallsOf(const FakeRun& run) {
    QStringList states;
    for (const QString& call : run.calls)
        for (const QString& expected : uiStateCalls)
            if (call.section('(', 0, 0) == expected.section('(', 0, 0))
                states.append(call);
    return states;
}

TEST(endUiScreenshot, SetsTheInterfaceStatesInOrderThenWritesThePicture) {
    QTemporaryDir folder;
    const QString path = folder.filePath("u.png");
    const FakeRun run =
        runFake(QStringList{"--ui-screenshot", path} + uiStateOptions, [](FakeRunWindow& w) {
            w.picture = QImage(40, 30, QImage::Format_RGB32);
            w.picture->fill(Qt::darkCyan);
        });
    EXPECT_EQ(run.code, 0) << run.messages.toStdString();
    EXPECT_EQ(lines(uiStateCallsOf(run)), lines(uiStateCalls));
    // The capture has to be the last call, since a state set after it would be absent from the
    // picture.
    EXPECT_EQ(run.calls.last(), "captureWindow()");
    EXPECT_EQ(run.results.toStdString(),
              "Velloran: wrote " + path.toStdString() + " (40x30, the window with its UI)\n");
    EXPECT_EQ(QImageReader(path).size(), QSize(40, 30));
    EXPECT_TRUE(run.shown);
}

// An old file lies at the path before the run and the disk is full during it, so the write has to
// fail without first truncating or removing what is there.
TEST(endUiScreenshot, APictureThatCannotBeWrittenLeavesTheFileItWouldReplace) {
    QTemporaryDir folder;
    const QString path = folder.filePath("u.png");
    const FakeRun failed =
        runOverAnOldFileOnAFullDisk(path, {"--ui-screenshot", path}, [](FakeRunWindow& w) {
            w.picture = QImage(40, 30, QImage::Format_RGB32);
            w.picture->fill(Qt::darkCyan);
        });
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.messages.toStdString(),
              "Velloran: could not write " + path.toStdString() + "\n");
    expectTheOldFileAloneKept(path);
}

TEST(endUiScreenshot, TheFirstFailingStateEndsTheRunWith1) {
    QTemporaryDir folder;
    // Starts at 1 because entry 0 is setGraphVisible, whose failure does not end the run; the case
    // after the loop covers it.
    for (qsizetype failing = 1; failing < uiStateCalls.size(); ++failing) {
        const QString hook = uiStateCalls[failing].section('(', 0, 0);
        SCOPED_TRACE(hook.toStdString());
        const FakeRun run =
            runFake(QStringList{"--ui-screenshot", folder.filePath("u.png")} + uiStateOptions,
                    [&](FakeRunWindow& w) {
                        w.failing = {hook};
                        w.picture = QImage(4, 4, QImage::Format_RGB32);
                    });
        EXPECT_EQ(run.code, 1);
        // The failing call is itself recorded, hence the `+ 1`. With failing = 1 the expected list
        // is setGraphVisible and applyPreset, and nothing after them.
        EXPECT_EQ(lines(uiStateCallsOf(run)), lines(uiStateCalls.mid(0, failing + 1)));
        EXPECT_TRUE(run.callsOf("captureWindow").isEmpty());
    }
    // The graph editor's result is not used.
    const FakeRun graph =
        runFake({"--ui-screenshot", folder.filePath("u.png"), "--ui-graph"}, [](FakeRunWindow& w) {
            w.failing = {"setGraphVisible"};
            w.picture = QImage(4, 4, QImage::Format_RGB32);
        });
    EXPECT_EQ(graph.code, 0);
}

// Three outcomes are kept apart: `off` calls the window with false, `on` with true, and no option
// makes no call at all.
TEST(endUiScreenshot, TheGraphEditorIsClosedByOffAndLeftAsItOpenedWithoutTheOption) {
    QTemporaryDir folder;
    const auto shoot = [&](const QStringList& graph) {
        return runFake(QStringList{"--ui-screenshot", folder.filePath("u.png")} + graph,
                       [](FakeRunWindow& w) { w.picture = QImage(4, 4, QImage::Format_RGB32); });
    };
    const FakeRun closed = shoot({"--ui-graph", "off"});
    EXPECT_EQ(closed.code, 0);
    EXPECT_EQ(closed.callsOf("setGraphVisible"), QStringList{"setGraphVisible(false)"});
    const FakeRun opened = shoot({"--ui-graph", "on"});
    EXPECT_EQ(opened.callsOf("setGraphVisible"), QStringList{"setGraphVisible(true)"});
    EXPECT_TRUE(shoot({}).callsOf("setGraphVisible").isEmpty());
}

// A parameter needs a node name before its dot. `density` has no dot and `.density` has an empty
// node, and both end with 1 before the window is asked to paint or to capture, with nothing
// printed.
TEST(endUiScreenshot, APaintParamWithoutANodeEndsSilently) {
    QTemporaryDir folder;
    for (const QString param : {"density", ".density"}) {
        SCOPED_TRACE(param.toStdString());
        const FakeRun run =
            runFake({"--ui-screenshot", folder.filePath("u.png"), "--ui-paint-param", param},
                    [](FakeRunWindow& w) { w.picture = QImage(4, 4, QImage::Format_RGB32); });
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.messages, "");
        EXPECT_EQ(run.results, "");
        EXPECT_TRUE(run.callsOf("paintParam").isEmpty());
        EXPECT_TRUE(run.callsOf("captureWindow").isEmpty());
    }
}

TEST(endUiScreenshot, FailsWithoutPixelsOrAWritablePath) {
    QTemporaryDir folder;
    // A null image is still a picture that arrived, so this run ends with a message, unlike the
    // watchdog test, where no picture is ever set.
    const FakeRun empty = runFake({"--ui-screenshot", folder.filePath("u.png")},
                                  [](FakeRunWindow& w) { w.picture = QImage(); });
    EXPECT_EQ(empty.code, 1);
    EXPECT_EQ(empty.messages, "Velloran: no pixels to write for the UI screenshot\n");

    // The `missing` folder is never created, so the file cannot be opened for writing.
    const QString unwritable = folder.filePath("missing/u.png");
    const FakeRun failed = runFake({"--ui-screenshot", unwritable}, [](FakeRunWindow& w) {
        w.picture = QImage(4, 4, QImage::Format_RGB32);
    });
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.messages.toStdString(),
              "Velloran: could not write " + unwritable.toStdString() + "\n");
}

TEST(endUiScreenshot, EndsWith1WhenNoPictureComesBeforeTheWatchdog) {
    QTemporaryDir folder;
    RunOptions options;
    options.uiScreenshot = folder.filePath("u.png");
    FakeRunWindow window;
    Printed printed;
    // The window's picture stays unset, so only the limit of 50 can end this call. Nothing is
    // printed in that case; the exit code alone tells of the failure.
    const int code = endUiScreenshot(window, options, printed.output(), 50);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed.results, "");
    EXPECT_EQ(printed.messages, "");
    EXPECT_FALSE(QFileInfo::exists(options.uiScreenshot));
}

} // namespace
} // namespace velloran::app
