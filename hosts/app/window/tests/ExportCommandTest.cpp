// The export command: its refusals, the panel's busy state, progress, cancel and summary.
#include "app/window/ExportCommand.h"
#include "../../document/tests/exportReadBack.h"
#include "../../document/tests/gltfReadBack.h"
#include "../../ui/tests/qtPrinters.h"
#include "TestPartHost.h"
#include "app/document/ExportOptions.h"
#include "app/lending/progressPacer.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/ExportPanel.h"
#include "app/window/MainWindow.h"
#include "app/window/exportMessage.h"
#include "longCommandFixtures.h"
#include "windowFixtures.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran::app {
namespace {

using windowtest::idleAfterLongCommand;
using windowtest::inEventRound;

// Sets a range that starts at frame 1 and counts both ends: framesOneTo(1.0) is one frame, which
// the summary calls "1 frame", and framesOneTo(50.0) is long enough to be stopped partway. The
// other options keep their defaults.
ExportOptions framesOneTo(double last) {
    ExportOptions options;
    options.frameStart = 1.0;
    options.frameEnd = last;
    return options;
}

// Each test gets a fresh fixture, so no message, panel state or written file carries over from one
// test to the next.
class MainWindowExport : public ::testing::Test {
protected:
    ExportPanel* panel() { return window.views().overlay->exportPanel(); }
    // The label is found by its object name and used without a null check, so renaming "status" in
    // the panel crashes these tests instead of failing an expectation.
    QString panelStatus() { return panel()->findChild<QLabel*>("status")->text(); }
    // The window and the panel are asked separately because each has a busy state of its own: the
    // refusal test below sets the panel busy while no window command runs.
    void expectIdle() {
        EXPECT_TRUE(idleAfterLongCommand(window));
        EXPECT_FALSE(panel()->busy());
    }

    // Members are destroyed in reverse order, so the window goes before the folder its exports
    // were written to. Keep the folder first.
    windowtest::ScratchFolder folder;
    MainWindow window;
};

// Each step removes the cause of the refusal before it, so the next check gets its turn. The first
// call has two reasons to fail, a running simulation and no groom, and the message shows that the
// running command is checked first.
TEST_F(MainWindowExport, RefusesInTheOrderOfItsChecks) {
    const QString path = "/t/x.abc";
    // The name given here is the one the refusal repeats: "Wait for the simulation to finish".
    window.beginBusy("simulation", nullptr);
    EXPECT_FALSE(window.parts().exportCommand.exportTo("alembic", path, {}));
    EXPECT_EQ(window.lastMessage(), "Wait for the simulation to finish (or Cancel it) before "
                                    "starting another export");
    window.endBusy();
    EXPECT_FALSE(window.parts().exportCommand.exportTo("alembic", path, {}));
    EXPECT_EQ(window.lastMessage(), "No groom open to export to /t/x.abc");

    window.setDocument(windowtest::fixtureGroom({}, false));
    // Only the panel is marked busy, with no command running in the window, so this reaches a
    // different check with a different message from the first one.
    panel()->setBusy(true);
    EXPECT_FALSE(window.parts().exportCommand.exportTo("alembic", path, {}));
    EXPECT_EQ(window.lastMessage(), "An export is running");
    panel()->setBusy(false);

    // The format and path are set to values that differ from the refused call's, so the checks
    // after it would notice if an unknown target had changed the panel.
    panel()->setFormat(2);
    panel()->setOutputPath("/kept/groom.abc");
    EXPECT_FALSE(window.parts().exportCommand.exportTo("obj", path, {}));
    EXPECT_EQ(window.lastMessage(),
              "No export target 'obj' (alembic, usd, unreal, unity, cards, maps)");
    EXPECT_EQ(panel()->format(), 2);
    EXPECT_EQ(panel()->outputPath(), "/kept/groom.abc");
    expectIdle();

    const QString layer = folder.file("groom.usda");
    // The target's name is matched whatever its case: "USD" finds the entry listed as usd. An
    // accepted export also moves the panel to its own target and path. Formats are numbered in the
    // order of the refusal's list, from alembic at 0 to maps at 5, so usd is 1.
    EXPECT_TRUE(window.parts().exportCommand.exportTo("USD", layer, {}));
    EXPECT_EQ(panel()->format(), 1);
    EXPECT_EQ(panel()->outputPath(), layer);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test; a "#usda" further in would not count.
    EXPECT_EQ(documenttest::fileText(layer.toStdString()).rfind("#usda", 0), 0u);
    expectIdle();
}

TEST_F(MainWindowExport, AnAlembicExportEndsInItsSummaryAndReadsBack) {
    window.setDocument(windowtest::fixtureGroom({}, false));
    const QString path = folder.file("groom.abc");
    ASSERT_TRUE(window.parts().exportCommand.exportTo("alembic", path, framesOneTo(1.0)));
    // The seconds differ from run to run, so only their form with two decimals is fixed. The last
    // group takes the rest of the line, which has to be exactly the path.
    const QRegularExpression form("^Wrote 1 frame, 1500 strands in \\d+\\.\\d\\d s: (.*)$");
    const QRegularExpressionMatch match = form.match(window.lastMessage());
    ASSERT_TRUE(match.hasMatch()) << window.lastMessage().toStdString();
    EXPECT_EQ(match.captured(1), path);
    EXPECT_EQ(panelStatus(), window.lastMessage());
    // The file is read back so that the strand count is checked against what was written and not
    // only against the message: one curves object with the same 1500 curves.
    const std::vector<documenttest::CurvesObject> curves =
        documenttest::curvesObjects(path.toStdString());
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].curves, 1500u);
    expectIdle();
}

TEST_F(MainWindowExport, EveryStrandTargetWritesItsFile) {
    window.setDocument(windowtest::fixtureGroom({}, false));
    for (const char* target : {"unreal", "unity"}) {
        // A file name for each target keeps the second pass from being satisfied by the file the
        // first one wrote.
        const QString path = folder.file(QString("%1.abc").arg(target));
        ASSERT_TRUE(window.parts().exportCommand.exportTo(target, path, framesOneTo(1.0)))
            << window.lastMessage().toStdString();
        EXPECT_TRUE(window.lastMessage().startsWith("Wrote 1 frame, 1500 strands in "))
            << window.lastMessage().toStdString();
        EXPECT_FALSE(documenttest::curvesObjects(path.toStdString()).empty()) << target;
        expectIdle();
    }
}

TEST_F(MainWindowExport, TheCardTargetsCountCardsAndMaps) {
    window.setDocument(windowtest::cardsGroom());
    // The options start from what the panel holds, and only the two resolutions are lowered, which
    // keeps the baking short.
    ExportOptions options = panel()->options();
    options.cardsResolution = 64;
    options.maps.resolution = 64;

    const QString glb = folder.file("cards.glb");
    ASSERT_TRUE(window.parts().exportCommand.exportTo("cards", glb, options))
        << window.lastMessage().toStdString();
    const QRegularExpressionMatch cards =
        QRegularExpression("^Wrote (\\d+) cards in \\d+\\.\\d\\d s: ").match(window.lastMessage());
    ASSERT_TRUE(cards.hasMatch()) << window.lastMessage().toStdString();
    // The number of cards depends on the groom, so the test asks only for a positive one. A
    // summary that counted none would still match the pattern above.
    EXPECT_GT(cards.captured(1).toInt(), 0);
    EXPECT_FALSE(documenttest::gltfDocumentOf(glb.toStdString()).is_null());
    documenttest::keepForGltfValidator({glb.toStdString()});
    expectIdle();

    // The maps go to a folder of their own, because the files in it are counted below and the
    // cards file in the parent folder must not be among them. The "hero" in the path is no folder:
    // only "maps" is created.
    QDir(folder.dir.path()).mkdir("maps");
    ASSERT_TRUE(window.parts().exportCommand.exportTo("maps", folder.file("maps/hero"), options))
        << window.lastMessage().toStdString();
    const QRegularExpressionMatch maps =
        QRegularExpression("^Wrote (\\d+) maps in \\d+\\.\\d\\d s: ").match(window.lastMessage());
    ASSERT_TRUE(maps.hasMatch()) << window.lastMessage().toStdString();
    const qsizetype written = QDir(folder.file("maps")).entryList(QDir::Files).size();
    EXPECT_GT(written, 0);
    // The summary's number must equal the files found on disk, and the check before it rules out
    // that both are zero.
    EXPECT_EQ(maps.captured(1).toInt(), written);
    expectIdle();
}

// The same result is worded for several targets to show which field each one counts. Maps count
// the files, 7 here, and ignore the 1500; cards use the count; strand targets give the frames and
// the count.
TEST_F(MainWindowExport, TheSummaryCountsWhatTheTargetWrote) {
    ExportResult result;
    result.files.assign(7, "m.png");
    result.frames = 1;
    result.count = 1500;
    EXPECT_EQ(exportMessage(5, result, 0.4213, "/o/m"), "Wrote 7 maps in 0.42 s: /o/m");
    EXPECT_EQ(exportMessage(3, result, 2.0, "/o/c.glb"), "Wrote 1500 cards in 2.00 s: /o/c.glb");
    EXPECT_EQ(exportMessage(0, result, 0.4213, "/o/g.abc"),
              "Wrote 1 frame, 1500 strands in 0.42 s: /o/g.abc");
    // A stopped result changes the opening words and moves the time into parentheses, while the
    // counts are chosen as before.
    result.stopped = true;
    result.frames = 12;
    // 1.005 has no exact double: the nearest one lies just below it, so two decimals give 1.00 and
    // not 1.01.
    EXPECT_EQ(exportMessage(4, result, 1.005, "/o/u.abc"),
              "Stopped after 12 frames, 1500 strands (1.00 s): /o/u.abc");
    // Every noun takes its number from its own count, so one line can mix them: "12 frames, 1
    // strand".
    result.files.assign(1, "m.png");
    result.count = 1;
    EXPECT_EQ(exportMessage(5, result, 0.5, "/o/m"), "Stopped after 1 map (0.50 s): /o/m");
    EXPECT_EQ(exportMessage(3, result, 0.5, "/o/c.glb"), "Stopped after 1 card (0.50 s): /o/c.glb");
    EXPECT_EQ(exportMessage(0, result, 0.5, "/o/g.abc"),
              "Stopped after 12 frames, 1 strand (0.50 s): /o/g.abc");
}

// The rows are one sequence with a total of 10. The report at 100 ms is shown as the first. The
// one at 115 is 15 ms later and is held back, and the one at 116, a full 16 ms after the last
// shown, goes through. The report at 201 comes only 1 ms after a shown one but has 10 of 10 done,
// so it is shown as the last.
TEST(ProgressPacer, ShowsTheFirstTheLastAndOneReportAScreenRefresh) {
    struct Report {
        std::size_t done;
        int64_t ms;
        bool shown;
    };
    const Report reports[] = {
        {1, 100, true},  {2, 101, false}, {3, 115, false}, {4, 116, true},
        {5, 120, false}, {6, 200, true},  {10, 201, true},
    };
    // One pacer serves all the rows because it has to remember when it last let a report through.
    // The gap is measured from that one and not from a report it held back: 116 is just 1 ms after
    // the held 115.
    ProgressPacer pacer;
    for (const Report& report : reports)
        EXPECT_EQ(pacer.due(report.done, 10, report.ms), report.shown) << report.done;
}

TEST_F(MainWindowExport, EscapeOrTheCancelButtonStopsTheExportMidway) {
    window.setDocument(windowtest::fixtureGroom({}, false));
    ASSERT_TRUE(window.showMode("export"));
    struct Case {
        const char* name;
        std::function<void()> cancel;
    };
    auto* button = panel()->findChild<QWidget*>("export");
    const Case cases[] = {
        {"Escape", [&] { QTest::keyClick(&window, Qt::Key_Escape); }},
        {"Cancel button",
         [&] {
             // The label is checked from inside the callback, since that is when the export is
             // running. Once exportTo has returned, the button reads "Export" again, as the end of
             // the loop checks.
             EXPECT_EQ(button->property("text").toString(), "Cancel");
             QTest::mouseClick(button, Qt::LeftButton);
         }},
    };
    for (const Case& c : cases) {
        const QString path = folder.file(QString("%1.abc").arg(c.name));
        // The cancel has to be arranged before the call below, which does not return until the
        // writing has ended. It then arrives while the export is letting events through.
        inEventRound(4, c.cancel);
        // A stopped export counts as not done and returns false, although it leaves a file with
        // the frames written so far.
        EXPECT_FALSE(window.parts().exportCommand.exportTo("alembic", path, framesOneTo(50.0)))
            << c.name;
        const QRegularExpressionMatch match =
            QRegularExpression(
                "^Stopped after (\\d+) frames?, 1500 strands \\(\\d+\\.\\d\\d s\\): (.*)$")
                .match(window.lastMessage());
        ASSERT_TRUE(match.hasMatch()) << c.name << ": " << window.lastMessage().toStdString();
        const int frames = match.captured(1).toInt();
        // Together the two bounds prove a stop midway: at least one frame was written and not all
        // 50 were.
        EXPECT_GE(frames, 1) << c.name;
        EXPECT_LT(frames, 50) << c.name;
        EXPECT_EQ(match.captured(2), path);
        EXPECT_EQ(panelStatus(), window.lastMessage());
        const std::vector<documenttest::CurvesObject> curves =
            documenttest::curvesObjects(path.toStdString());
        ASSERT_EQ(curves.size(), 1u) << c.name;
        // The file must hold exactly as many time samples as the message claims frames, so a
        // stopped export is still readable and its summary is true.
        EXPECT_EQ(curves[0].times.size(), size_t(frames)) << c.name;
        expectIdle();
        EXPECT_EQ(button->property("text").toString(), "Export");
    }
}

TEST_F(MainWindowExport, InTheBackgroundTheWindowAnswersWhileItRunsAndItsCancelStopsIt) {
    window.setDocument(windowtest::fixtureGroom({}, false));
    // With background work on, exportTo returns true once the export has started. How it ended can
    // be learnt only from the later message, so this test checks true here and still expects
    // "Stopped after" below.
    window.setBackgroundWork(true);
    ASSERT_TRUE(window.showMode("export"));
    auto* button = panel()->findChild<QWidget*>("export");
    const QString path = folder.file("background.abc");

    // Posted before the export starts, so it is handled before the export's end is.
    bool answered = false;
    // The panel's state is stored at the moment the timer fires. Read after the wait, it would say
    // nothing about whether the window answered during the export.
    bool busyWhenAnswered = false;
    QTimer::singleShot(0, &window, [&] {
        answered = true;
        busyWhenAnswered = panel()->busy();
    });
    // The range is long so that the export is still running when the button is clicked further
    // down.
    ASSERT_TRUE(window.parts().exportCommand.exportTo("alembic", path, framesOneTo(5000.0)));
    EXPECT_TRUE(panel()->busy());
    // The wait runs the event loop of this thread, without which the timer would not fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }));
    EXPECT_TRUE(busyWhenAnswered);
    EXPECT_EQ(button->property("text").toString(), "Cancel");
    QTest::mouseClick(button, Qt::LeftButton);

    // The click only asks for the stop. The panel turns idle when the export's end has been
    // handled on this thread, so the message and the file are read after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel()->busy(); }, 20000));
    const QRegularExpressionMatch match =
        QRegularExpression(
            "^Stopped after (\\d+) frames?, 1500 strands \\(\\d+\\.\\d\\d s\\): (.*)$")
            .match(window.lastMessage());
    ASSERT_TRUE(match.hasMatch()) << window.lastMessage().toStdString();
    const int frames = match.captured(1).toInt();
    // No lower bound is checked, unlike in the test above: how many frames are written before the
    // click depends on how the threads are scheduled.
    EXPECT_LT(frames, 5000);
    EXPECT_EQ(panelStatus(), window.lastMessage());
    const std::vector<documenttest::CurvesObject> curves =
        documenttest::curvesObjects(path.toStdString());
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].times.size(), size_t(frames));
    expectIdle();
    EXPECT_EQ(button->property("text").toString(), "Export");
}

TEST_F(MainWindowExport, AFailedExportReportsItOnThePanelAndTheStatusLine) {
    window.setDocument(windowtest::fixtureGroom({}, false));
    // An ordinary file stands where the export path needs a folder, so creating x.abc beneath it
    // fails whatever permissions the user running the test has.
    QFile blocker(folder.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = folder.file("blocker/x.abc");
    EXPECT_FALSE(window.parts().exportCommand.exportTo("alembic", path, {}));
    const QRegularExpressionMatch match =
        QRegularExpression("^Cannot export: (.+)$").match(window.lastMessage());
    ASSERT_TRUE(match.hasMatch()) << window.lastMessage().toStdString();
    EXPECT_EQ(match.captured(1).count(path), 1) << "the writer's message names the file once";
    // The status line and the panel open with different words but must give the same reason, so
    // the text captured from one is looked for in the other.
    EXPECT_EQ(panelStatus(), "Export failed: " + match.captured(1));
    expectIdle();
}

TEST_F(MainWindowExport, AStoppedMapsBakeWritesNothing) {
    window.setDocument(windowtest::cardsGroom());
    ExportOptions options = panel()->options();
    options.maps.resolution = 64;
    QDir(folder.dir.path()).mkdir("maps");
    // The key is arranged before the export starts, for the same reason as in the strand test: the
    // call below returns only when the bake is over.
    inEventRound(1, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
    EXPECT_FALSE(window.parts().exportCommand.exportTo("maps", folder.file("maps/hero"), options));
    EXPECT_TRUE(window.lastMessage().startsWith("Stopped after 0 maps ("))
        << window.lastMessage().toStdString();
    // A stopped strand export keeps its finished frames, but a stopped bake must leave no image
    // behind, not even a partial one. Its count of 0 maps says the same.
    EXPECT_TRUE(QDir(folder.file("maps")).entryList(QDir::Files).isEmpty());
    expectIdle();
}

TEST_F(MainWindowExport, TheExportButtonNeedsAPathAndIsACancelWhileBusy) {
    // The signal is emitted directly, as if the button had been pressed. Without a groom the
    // request is silent, whereas calling exportTo in that state reports that no groom is open.
    emit panel()->exportRequested();
    EXPECT_EQ(window.lastMessage(), "") << "nothing without a groom";
    window.setDocument(windowtest::fixtureGroom({}, false));
    // A path of blanks counts as no path at all, so the user is asked for a name.
    panel()->setOutputPath("  ");
    emit panel()->exportRequested();
    EXPECT_EQ(window.lastMessage(), "Name the output file first (or pick one with ...)");

    const QString path = folder.file("busy.abc");
    panel()->setOutputPath(path);
    // A press while the panel is busy means cancel. No command is running here, so nothing is
    // reported, and although a usable path is set, no file may appear.
    panel()->setBusy(true);
    EXPECT_EQ(windowtest::reportedLines([&] { emit panel()->exportRequested(); }), QStringList());
    EXPECT_FALSE(QFile::exists(path));
    panel()->setBusy(false);

    panel()->setFormat(0);
    panel()->setOutputPath(path);
    // The button exports with the panel's own format, path and options. Its frame range is left
    // untouched here and comes to one frame.
    emit panel()->exportRequested();
    EXPECT_TRUE(window.lastMessage().startsWith("Wrote 1 frame, 1500 strands"))
        << window.lastMessage().toStdString();
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(MainWindowExport, TheChooserSetsThePathAndACancelKeepsIt) {
    QStringList asked;
    QString answer = "/chosen/hero.abc";
    // This function takes the place of the file dialog, so no dialog waits for a person. It reads
    // the answer through a reference, which lets the test change the reply between the two
    // requests.
    window.fileAsk().pathToSave = [&](const QString& title, const QString& start,
                                      const QString& filter) {
        asked << title << start << filter;
        return answer;
    };
    panel()->setOutputPath("/start/groom.abc");
    emit panel()->browseRequested();
    // The chooser must open at the path the panel already holds, so its current value is passed as
    // the start.
    EXPECT_EQ(asked, QStringList({"Export", "/start/groom.abc", "All files (*)"}));
    EXPECT_EQ(panel()->outputPath(), "/chosen/hero.abc");
    // An empty path is how a cancelled chooser answers, as with Qt's own file dialogs. It must not
    // overwrite the path chosen before.
    answer.clear();
    emit panel()->browseRequested();
    EXPECT_EQ(panel()->outputPath(), "/chosen/hero.abc");
}

TEST_F(MainWindowExport, TargetsAreChosenWithoutExportingAndTheModeNeedsAGroom) {
    // Clicking a target only selects it, here the last of the list at 5. The empty message shows
    // that no export was tried.
    panel()->findChild<QAbstractButton*>("target_maps")->click();
    EXPECT_EQ(panel()->format(), 5);
    EXPECT_TRUE(window.lastMessage().isEmpty()) << window.lastMessage().toStdString();

    QAction* exportEntry = window.menuActions().exportAction;
    // The same menu entry is triggered twice. Without a groom the overlay stays in its groom mode,
    // and with one it changes to the export mode.
    exportEntry->trigger();
    EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Groom);
    window.setDocument(windowtest::fixtureGroom({}, false));
    exportEntry->trigger();
    EXPECT_EQ(window.views().overlay->mode(), OverlayHost::Mode::Export);
}

// The export on a host of the test's own, without a window: it lands the pending work, holds
// the busy guard around the writing and says how it went.
TEST(ExportCommandOnTestHost, WritesUnderTheBusyGuardOrSaysWhyNot) {
    windowtest::ScratchFolder folder;
    windowtest::TestPartHost host;
    ExportCommand command(host, host.views);
    const QString path = folder.file("hair.abc");
    EXPECT_FALSE(command.exportTo("alembic", path, {}));
    // This host puts "! " before refusals and failures, and a success comes without it, so the
    // expected texts also check which kind of message was sent.
    EXPECT_EQ(host.lastMessage(), "! No groom open to export to " + path);

    host.show(windowtest::fixtureGroom({}, false));
    EXPECT_FALSE(command.exportTo("fbx", path, {}));
    EXPECT_EQ(host.lastMessage(),
              "! No export target 'fbx' (alembic, usd, unreal, unity, cards, maps)");
    // Both refusals come before the busy guard is taken, so none has been begun yet.
    EXPECT_EQ(host.begun, 0);

    ASSERT_TRUE(command.exportTo("alembic", path, {})) << host.lastMessage().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    // The three are the export without a groom, the one to "fbx" and the one that succeeded.
    // Pending work is therefore landed before the groom and the target are checked.
    EXPECT_EQ(host.landings, 3) << "once before each export not refused as busy";
    EXPECT_EQ(host.begun, 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_TRUE(host.lender().sessionFree());
    EXPECT_TRUE(host.lastMessage().startsWith("Wrote 1 frame")) << host.lastMessage().toStdString();
    EXPECT_FALSE(host.views.overlay->exportPanel()->busy());

    QFile blocker(folder.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = folder.file("blocker/hair.abc");
    EXPECT_FALSE(command.exportTo("alembic", unwritable, {}));
    EXPECT_TRUE(host.lastMessage().startsWith("! Cannot export: "))
        << host.lastMessage().toStdString();
    // A failed write must release the guard as a successful one does: the count goes from 1 to 2
    // and the session is free again.
    EXPECT_EQ(host.ended, 2);
    EXPECT_TRUE(host.lender().sessionFree());
}

// In the background the export starts, holds the groom until it lands on the host's thread, and
// only then ends the command and says what it wrote.
TEST(ExportCommandOnTestHost, InTheBackgroundLandsOnTheHostsThread) {
    windowtest::ScratchFolder folder;
    windowtest::TestPartHost host;
    host.background = true;
    ExportCommand command(host, host.views);
    host.show(windowtest::fixtureGroom({}, false));
    const QString path = folder.file("hair.abc");
    ASSERT_TRUE(command.exportTo("alembic", path, {})) << host.lastMessage().toStdString();
    // These three checks run before any event is handled, so the end of the export cannot have
    // landed yet, however fast the writing was.
    EXPECT_FALSE(host.lender().sessionFree());
    EXPECT_TRUE(host.views.overlay->exportPanel()->busy());
    EXPECT_EQ(host.ended, 0);
    // The landing needs this thread's event loop, which the wait runs. The checks that follow do
    // not wait again, so by the time the session is free the command must have ended, the panel
    // must be idle and the message must be set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.lender().sessionFree(); }, 20000));
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(host.views.overlay->exportPanel()->busy());
    EXPECT_TRUE(host.lastMessage().startsWith("Wrote 1 frame")) << host.lastMessage().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
} // namespace velloran::app
