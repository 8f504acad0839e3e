/*
 * Checks what a run does when its groom fails to evaluate: which outputs its message names, which
 * steps still happen and how it ends. The message is first tested alone on hand-filled RunOptions,
 * then through whole runs over a fake window whose `failure` text is set. Runs that need the
 * evaluated groom end with 1, while a picture of the window itself is still written and an
 * interactive window stays open.
 */
#include "app/main/RunOptions.h"
#include "app/main/failedEvaluationMessage.h"
#include "runFake.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

// Shared by the message test and the run tests. It is joined to a text that arg() fills later, so
// it must not contain a place marker such as %1.
const QString failure = QStringLiteral("node 'color': HairColor: mode must be melanin or color");

TEST(failedEvaluationMessage, NamesWhatTheRunLeavesUnwrittenInTheirOrder) {
    const struct {
        const char* name;
        std::function<void(RunOptions&)> ask;
        // Holds only the part before the failure text, which the comparison appends.
        QString message;
    } cases[] = {
        {"a benchmark", [](RunOptions& o) { o.benchmark = 3; }, "Cannot finish the run: "},
        {"a screenshot", [](RunOptions& o) { o.screenshot = "s.png"; }, "Cannot write s.png: "},
        {"everything",
         [](RunOptions& o) {
             // The fields are filled in another order than the message lists them: bake folder,
             // exports, screenshot, window picture. The two exports keep the order in which they
             // were given, so b.usda stands before a.abc.
             o.uiScreenshot = "u.png";
             o.screenshot = "s.png";
             o.exports = {{"usd", "b.usda"}, {"alembic", "a.abc"}};
             o.bakeCards = "maps";
         },
         "Cannot write maps, b.usda, a.abc, s.png, u.png: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        c.ask(options);
        EXPECT_EQ(failedEvaluationMessage(options, failure).toStdString(),
                  (c.message + failure).toStdString());
    }
}

// A run over a window whose groom failed to evaluate, or evaluated well.
struct FailedEvaluationCase {
    // Names the case in the failure trace.
    const char* name;
    QStringList arguments;
    // Empty means that the groom evaluated well.
    QString failure;
    int code;
    // What the run printed on the standard error stream before its end.
    QString message;
    // Window calls that must occur at least once, whatever their arguments. A run that ends with 1
    // can have some: DabsDrawn applies its stroke before the failure ends it.
    QStringList reached;
    // Calls that must not occur at all, which shows that the run stopped before the step.
    QStringList notReached;
};

TEST(runScriptedSteps, AFailedEvaluationEndsTheRunsThatRenderOrExportTheGroom) {
    QTemporaryDir folder;
    const QString shot = folder.filePath("s.png");
    const QString window = folder.filePath("u.png");
    const QString ending = QStringLiteral("Velloran: Cannot write %1: ") + failure + "\n";
    const std::vector<FailedEvaluationCase> cases = {
        {"Screenshot",
         {"--screenshot", shot},
         failure,
         1,
         ending.arg(shot),
         {},
         {"cameraDescription", "renderOffscreen"}},
        {"Benchmark",
         {"--benchmark", "2"},
         failure,
         1,
         "Velloran: Cannot finish the run: " + failure + "\n",
         {},
         {"renderOffscreen"}},
        {"DabsDrawn",
         {"--draw-dabs", "--stroke", "1,2"},
         failure,
         1,
         "Velloran: Cannot finish the run: " + failure + "\n",
         {"applyStroke"},
         {}},
        // The save and the displays come first; the bake and the exports are not made.
        {"SaveBakeAndExports",
         {"--export-alembic", "a.abc", "--bake-cards", "maps", "--display", "guides=1", "--save",
          "e.groom"},
         failure,
         1,
         ending.arg("maps, a.abc"),
         {"saveTo", "setDisplay"},
         {"bakeCardsTo", "exportTo"}},
        {"ExportBeforeAWindowPicture",
         {"--ui-screenshot", window, "--export-usd", "o.usda"},
         failure,
         1,
         ending.arg("o.usda, " + window),
         {},
         {"exportTo", "captureWindow"}},
        // The window shows the failure: its picture is still the window's.
        {"WindowPicture", {"--ui-screenshot", window}, failure, 0, {}, {"captureWindow"}, {}},
        {"GoodScreenshot",
         {"--screenshot", shot, "--export-alembic", "a.abc"},
         {},
         0,
         {},
         {"exportTo", "renderOffscreen"},
         {}},
    };
    for (const FailedEvaluationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share both paths, so a picture left by one case would spoil the existence
        // checks of the next.
        QFile::remove(shot);
        QFile::remove(window);
        const FakeRun run = runFake(c.arguments + QStringList{"a.groom"}, [&](FakeRunWindow& w) {
            w.failure = c.failure;
            // A picture is supplied in the failing cases too, so a missing file comes from the
            // run's decision and not from a lack of pixels.
            w.picture = QImage(8, 8, QImage::Format_RGB32);
        });
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.messages.toStdString(), c.message.toStdString());
        for (const QString& hook : c.reached)
            EXPECT_FALSE(run.callsOf(hook).isEmpty()) << hook.toStdString();
        for (const QString& hook : c.notReached)
            EXPECT_TRUE(run.callsOf(hook).isEmpty()) << hook.toStdString();
        // The rendered picture exists only if it was asked for and the groom evaluated well.
        EXPECT_EQ(QFileInfo::exists(shot), c.failure.isEmpty() && c.arguments.contains(shot));
        // This one depends on the exit code and not on the failure: WindowPicture has a failure,
        // ends with 0 and still writes its file. ExportBeforeAWindowPicture ends with 1 at the
        // export and leaves none.
        EXPECT_EQ(QFileInfo::exists(window), c.code == 0 && c.arguments.contains(window));
    }
}

TEST(runScriptedSteps, AFailedEvaluationLeavesAnInteractiveWindowOpen) {
    const FakeRun run = runFake({"a.groom", "--set", "color.mode=map"}, [](FakeRunWindow& w) {
        w.failure = failure;
        // Without a scripted quit the event loop would go on waiting for a user and the test would
        // hang.
        quitOnceRunning(w);
    });
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.shown);
    EXPECT_EQ(run.messages, "");
}

} // namespace
} // namespace velloran::app
