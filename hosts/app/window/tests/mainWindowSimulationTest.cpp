// The simulation commands: run, bake and clear, with the timeline's simulating state, its marks,
// progress and cancel.
#include "../../ui/tests/qtPrinters.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/FrameScrubber.h"
#include "app/panels/Timeline.h"
#include "app/window/MainWindow.h"
#include "app/window/simulationMessages.h"
#include "longCommandFixtures.h"
#include "windowFixtures.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran::app {
namespace {

using windowtest::idleAfterLongCommand;
using windowtest::inEventRound;

// The helpers read the timeline's child widgets by object name, so the tests check what a person
// would see on the timeline rather than the session's own state. A fresh window and folder for
// each test keep one test's simulated frames and bakes out of the next.
class MainWindowSimulation : public ::testing::Test {
protected:
    Timeline* timeline() { return window.overlay->timeline(); }
    QWidget* timelineButton(const char* name) { return timeline()->findChild<QWidget*>(name); }
    // The last frame the timeline marks as simulated; 0 without marks.
    double lastMarked() {
        // Only the end of the last range is read: ranges 1 to 4 and 7 to 10 would give 10. Tests
        // that need the marks in between sample this while the command runs.
        const FrameScrubber::Ranges& ranges =
            timeline()->findChild<FrameScrubber*>("scrubber")->simulatedRanges();
        return ranges.empty() ? 0.0 : ranges.back().second;
    }
    // Every way out of a command, be it success, refusal or cancel, has to give the buttons back,
    // so the tests call this after each. The simulate button doubles as Cancel, which is why its
    // text is checked and not just whether it is enabled.
    void expectIdle() {
        EXPECT_TRUE(idleAfterLongCommand(window));
        EXPECT_EQ(timelineButton("simulate")->property("text").toString(), "Simulate");
        EXPECT_TRUE(timelineButton("bake")->isEnabled());
        EXPECT_TRUE(timelineButton("clear")->isEnabled());
    }
    void openSimulation() {
        window.setDocument(windowtest::simulationGroom(folder.file("hero.groom").toStdString()));
    }

    // Declared before the window and so destroyed after it: the folder that holds the open groom's
    // path outlives the window using it.
    windowtest::ScratchFolder folder;
    MainWindow window;
};

TEST_F(MainWindowSimulation, TheMessagesOfARun) {
    SimulationResult run;
    // 1234.5 ms over 10 frames is 123.45 ms a frame, shown with one decimal as 123.5; the total is
    // shown in seconds with two decimals, 1.23.
    run.frames = 10;
    run.milliseconds = 1234.5;
    EXPECT_EQ(simulationRunMessage(run), "Simulated 10 frames in 1.23 s (123.5 ms a frame)");
    run.cancelled = true;
    EXPECT_EQ(simulationRunMessage(run), "Stopped after 10 frames in 1.23 s (123.5 ms a frame): "
                                         "the frames made stay in the cache");
    // An empty result has no frames to divide by, and its mean reads 0.0 rather than nan.
    EXPECT_EQ(simulationRunMessage(SimulationResult{}),
              "Simulated 0 frames in 0.00 s (0.0 ms a frame)");
    // The result is still marked as cancelled from above. One frame takes the singular, and its
    // mean is the whole time, 1234.5 ms.
    run.frames = 1;
    EXPECT_EQ(simulationRunMessage(run), "Stopped after 1 frame in 1.23 s (1234.5 ms a frame): "
                                         "the frames made stay in the cache");
    EXPECT_EQ(simulationBakeMessage(120.0, "/s/a.abc"),
              "Baked the simulation to frame 120: /s/a.abc");
    EXPECT_EQ(simulationBakeMessage(12.5, "b.abc"), "Baked the simulation to frame 12.5: b.abc");
    std::vector<int> marked;
    // Of ten frames, 4 and 8 are marked as multiples of four and 10 because it is the last, so the
    // marks end where the run does.
    for (int done = 1; done <= 10; ++done)
        if (marksSimulationFrame(done, 10))
            marked.push_back(done);
    EXPECT_EQ(marked, (std::vector<int>{4, 8, 10}));
}

TEST_F(MainWindowSimulation, RefusesWhileBusyWithoutAGroomAndWithoutASimulateNode) {
    // No groom is open yet either, so the messages below also show that the busy check comes
    // before the one for a groom.
    window.beginBusy("export", nullptr);
    EXPECT_FALSE(window.simulateTo(5));
    EXPECT_EQ(window.lastMessage, "Wait for the export to finish (or Cancel it) before simulating");
    EXPECT_FALSE(window.bakeSimulation(5));
    EXPECT_EQ(window.lastMessage,
              "Wait for the export to finish (or Cancel it) before baking the simulation");
    window.endBusy();
    // Running and baking share this entry point, and both values of the flag must be refused with
    // the same words.
    for (const bool bake : {false, true}) {
        EXPECT_FALSE(window.runSimulation(5, bake));
        EXPECT_EQ(window.lastMessage, "No groom open to simulate");
    }
    window.setDocument(windowtest::fixtureGroom({}, false));
    // Read beforehand rather than assumed, so that the check after the refusal shows the run left
    // the cache display as it was.
    const bool cacheShown = timeline()->isCacheVisible();
    EXPECT_FALSE(window.simulateTo(5));
    EXPECT_EQ(window.lastMessage,
              "The graph has no Simulate node: add one between the guides and Interpolate");
    EXPECT_EQ(timeline()->isCacheVisible(), cacheShown);
    expectIdle();
}

TEST_F(MainWindowSimulation, BelowZeroSimulatesToTheTimelinesLastFrameMarkingEveryFourth) {
    openSimulation();
    timeline()->setRange(1, 10);
    // The command returns only once the simulation has ended, so the marks made on the way have to
    // be sampled from inside it. A timer with interval 0 fires whenever the command lets events
    // through.
    std::vector<double> seen;
    QTimer recorder;
    recorder.setInterval(0);
    QObject::connect(&recorder, &QTimer::timeout, [&] {
        // The timer fires more often than the marks move: values of 0 are from before the first
        // mark, and a repeat of the last value is skipped, which leaves one entry for each change.
        if (lastMarked() > 0.0 && (seen.empty() || seen.back() != lastMarked()))
            seen.push_back(lastMarked());
    });
    recorder.start();
    bool simulated = false;
    // The target -1 stands for the timeline's last frame, 10 here. The result goes out through a
    // captured variable because the helper's own return value is the message.
    const QString message = windowtest::commandMessage([&] { simulated = window.simulateTo(-1); });
    recorder.stop();
    EXPECT_TRUE(simulated);
    // The times differ from run to run, so only their format is matched; the count of 10 frames is
    // exact.
    EXPECT_TRUE(
        QRegularExpression("^Simulated 10 frames in \\d+\\.\\d\\d s \\(\\d+\\.\\d ms a frame\\)$")
            .match(message)
            .hasMatch())
        << message.toStdString();
    EXPECT_EQ(seen, (std::vector<double>{4, 8, 10}));
    EXPECT_EQ(lastMarked(), 10.0);
    EXPECT_TRUE(timeline()->isCacheVisible());
    expectIdle();

    // Frames 1 to 10 are simulated already, so a second run to 10 succeeds with nothing to make
    // and reports zero frames and zero time.
    EXPECT_EQ(windowtest::commandMessage([&] { EXPECT_TRUE(window.simulateTo(10)); }),
              "Simulated 0 frames in 0.00 s (0.0 ms a frame)");
    expectIdle();
}

TEST_F(MainWindowSimulation, EscapeOrTheTimelinesCancelStopsAndKeepsTheFramesMade) {
    openSimulation();
    window.overlay->setTimelineVisible(true);
    // The range has to be long enough that a cancel in the third event round comes well before the
    // last frame.
    timeline()->setRange(1, 200);
    QWidget* simulate = timelineButton("simulate");
    struct Case {
        const char* name;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"Escape", [&] { QTest::keyClick(&window, Qt::Key_Escape); }},
        {"Cancel button",
         [&] {
             // These checks run while the simulation does, the one time at which the button reads
             // Cancel and baking is blocked.
             EXPECT_EQ(simulate->property("text").toString(), "Cancel");
             EXPECT_FALSE(timelineButton("bake")->isEnabled());
             QTest::mouseClick(simulate, Qt::LeftButton);
         }},
    };
    // The second case goes on from the frames the first one left. If Escape stops after 3 frames
    // and the next run reports 2, the marks end at 5, since a report counts just the frames its
    // own run made.
    double madeBefore = 0.0;
    for (const Case& c : cases) {
        // Queued before the command starts, because the call below does not return until the
        // simulation has stopped.
        inEventRound(3, c.cancel);
        const QString message =
            windowtest::commandMessage([&] { EXPECT_FALSE(window.simulateTo(-1)) << c.name; });
        const QRegularExpressionMatch match =
            QRegularExpression(
                "^Stopped after (\\d+) frames? in \\d+\\.\\d\\d s \\(\\d+\\.\\d ms a "
                "frame\\): the frames made stay in the cache$")
                .match(message);
        ASSERT_TRUE(match.hasMatch()) << c.name << ": " << message.toStdString();
        const int frames = match.captured(1).toInt();
        EXPECT_GE(frames, 1) << c.name;
        EXPECT_LT(madeBefore + frames, 200.0) << c.name;
        EXPECT_EQ(lastMarked(), madeBefore + frames) << c.name << ": a later run goes on from them";
        madeBefore = lastMarked();
        expectIdle();
    }
}

TEST_F(MainWindowSimulation, ABakeWritesTheCacheAndAStoppedOneBakesNothing) {
    openSimulation();
    // A bake simulates up to its frame first, so a cancel during that part must leave no entry
    // behind: a cache that ends before frame 48 would not be the bake that was asked for.
    inEventRound(2, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
    EXPECT_EQ(windowtest::commandMessage([&] { EXPECT_FALSE(window.bakeSimulation(48)); }),
              "Cannot bake the simulation: the simulation stopped before "
              "frame 48: nothing baked");
    EXPECT_TRUE(window.document->simCacheEntries().empty());
    expectIdle();

    const QString message =
        windowtest::commandMessage([&] { EXPECT_TRUE(window.bakeSimulation(120)); });
    const QString file = QString::fromStdString(window.document->simulationBakePath("simulate"));
    EXPECT_EQ(message, "Baked the simulation to frame 120: " + file);
    EXPECT_TRUE(std::filesystem::exists(file.toStdString()));
    // The bake is recorded in the document, so the groom counts as changed and the title carries
    // the star.
    EXPECT_TRUE(window.windowTitle().endsWith(" *")) << window.windowTitle().toStdString();
    expectIdle();
}

TEST_F(MainWindowSimulation, ClearingNeedsAGroomAndNoRunningCommand) {
    // Without a groom, clearing does nothing and leaves no message, unlike a simulation, which
    // reports the refusal.
    window.invalidateSimulation();
    EXPECT_EQ(window.lastMessage, "");
    openSimulation();
    // This gives the document a bake to lose, so that the refused clearing below can be seen to
    // keep it.
    ASSERT_TRUE(window.bakeSimulation(6)) << window.lastMessage.toStdString();
    window.beginBusy("export", nullptr);
    window.invalidateSimulation();
    EXPECT_EQ(window.lastMessage,
              "Wait for the export to finish (or Cancel it) before clearing the simulation");
    EXPECT_FALSE(window.document->simCacheEntries().empty());
    window.endBusy();

    // The bake has already marked the groom as changed. The flag is reset by hand and the title
    // redrawn, so that the star at the end can come only from the clearing.
    window.document->modified = false;
    window.refreshTitle();
    EXPECT_FALSE(window.windowTitle().endsWith(" *"));
    EXPECT_EQ(windowtest::commandMessage([&] { window.invalidateSimulation(); }),
              "Simulation cleared: the next frame shown simulates again");
    EXPECT_TRUE(window.document->simCacheEntries().empty());
    EXPECT_EQ(lastMarked(), 0.0);
    EXPECT_TRUE(window.windowTitle().endsWith(" *")) << "forgetting the bake changed the groom";
}

} // namespace
} // namespace velloran::app
