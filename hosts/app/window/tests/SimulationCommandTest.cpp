// The simulation commands: run, bake and clear, with the timeline's simulating state, its marks,
// progress and cancel; in the window they run on a worker, from the command line to their end.
#include "app/window/SimulationCommand.h"
#include "../../ui/tests/qtPrinters.h"
#include "TestPartHost.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/FrameScrubber.h"
#include "app/panels/Timeline.h"
#include "app/window/MainWindow.h"
#include "app/window/simulationMessages.h"
#include "longCommandFixtures.h"
#include "session/GroomSession.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace velloran::app {
namespace {

using windowtest::idleAfterLongCommand;

// Long enough that a run is still going when the test acts on it; each one is cancelled.
constexpr int longRange = 20000;

class MainWindowSimulation : public ::testing::Test {
protected:
    Timeline* timeline() { return window.views().overlay->timeline(); }
    // Finds a button by its Qt object name, so the names used in these tests have to match those
    // set in the timeline.
    QWidget* timelineButton(const char* name) { return timeline()->findChild<QWidget*>(name); }
    // The last frame the timeline marks as simulated; 0 without marks.
    double lastMarked() {
        // The ranges are read as ordered: the end of the last one is the latest simulated frame.
        const FrameScrubber::Ranges& ranges =
            timeline()->findChild<FrameScrubber*>("scrubber")->simulatedRanges();
        return ranges.empty() ? 0.0 : ranges.back().second;
    }
    // The state each command has to leave behind, whether it finished, was cancelled or was
    // refused: no job, the button reading Simulate again, and Bake and Clear enabled.
    void expectIdle() {
        EXPECT_TRUE(idleAfterLongCommand(window));
        EXPECT_EQ(timelineButton("simulate")->property("text").toString(), "Simulate");
        EXPECT_TRUE(timelineButton("bake")->isEnabled());
        EXPECT_TRUE(timelineButton("clear")->isEnabled());
    }
    void openSimulation() {
        window.setDocument(windowtest::simulationGroom(folder.file("hero.groom").toStdString()));
    }
    // The frames the session's Simulate node holds.
    uint64_t simulatedFrames() { return window.document()->session().simulateNodes().at(0).frames; }
    bool waitUntilIdle() {
        // An empty job name means no command is running. qWaitFor processes events while it waits,
        // which the worker needs to report its end to the window.
        return QTest::qWaitFor([&] { return window.lender().command().job().isEmpty(); }, 20000);
    }
    // Waits until the running command's marks pass the frame; false when it ended before.
    bool marksPassWhileBusy(double frame) {
        // Stops waiting on either outcome, then looks at the job again to tell them apart. Without
        // the first condition, a run that ended early would use up the whole 20 seconds.
        return QTest::qWaitFor(
                   [&] {
                       return window.lender().command().job().isEmpty() || lastMarked() > frame;
                   },
                   20000) &&
               !window.lender().command().job().isEmpty();
    }

    // Declared before the window, so the folder outlives it and is still there when the window
    // closes its groom.
    windowtest::ScratchFolder folder;
    MainWindow window;
};

TEST_F(MainWindowSimulation, TheMessagesOfARun) {
    SimulationResult run;
    run.frames = 10;
    // 1234.5 ms over 10 frames is 123.45 ms each, shown as 123.5, and the total of 1.2345 s is
    // shown as 1.23.
    run.milliseconds = 1234.5;
    EXPECT_EQ(simulationRunMessage(run), "Simulated 10 frames in 1.23 s (123.5 ms a frame)");
    run.cancelled = true;
    EXPECT_EQ(simulationRunMessage(run), "Stopped after 10 frames in 1.23 s (123.5 ms a frame): "
                                         "the frames made stay in the cache");
    // A run that made no frames must show 0.0 ms a frame and not the result of dividing by zero.
    EXPECT_EQ(simulationRunMessage(SimulationResult{}),
              "Simulated 0 frames in 0.00 s (0.0 ms a frame)");
    // The run is still marked as cancelled, so this checks the stopped message with the singular
    // "frame".
    run.frames = 1;
    EXPECT_EQ(simulationRunMessage(run), "Stopped after 1 frame in 1.23 s (1234.5 ms a frame): "
                                         "the frames made stay in the cache");
    EXPECT_EQ(simulationBakeMessage(120.0, "/s/a.abc"),
              "Baked the simulation to frame 120: /s/a.abc");
    // Whole frames are shown without decimals, as 120 above, while a fractional frame keeps its
    // fraction.
    EXPECT_EQ(simulationBakeMessage(12.5, "b.abc"), "Baked the simulation to frame 12.5: b.abc");
    std::vector<int> marked;
    for (int done = 1; done <= 10; ++done)
        if (marksSimulationFrame(done, 10))
            marked.push_back(done);
    // Of 10 frames, every fourth and the last are marked. Without the last, the strip would end at
    // 8 although the run had reached 10.
    EXPECT_EQ(marked, (std::vector<int>{4, 8, 10}));
}

TEST_F(MainWindowSimulation, RefusesWhileBusyWithoutAGroomAndWithoutASimulateNode) {
    // Takes the busy state without a real export; the name given here is the one the refusals
    // repeat.
    window.beginBusy("export", nullptr);
    EXPECT_FALSE(window.parts().simulation.simulateTo(5));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the export to finish (or Cancel it) before simulating");
    EXPECT_FALSE(window.parts().simulation.bake(5));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the export to finish (or Cancel it) before baking the simulation");
    window.endBusy();
    for (const bool bake : {false, true}) {
        EXPECT_FALSE(bake ? window.parts().simulation.bake(5)
                          : window.parts().simulation.simulateTo(5));
        EXPECT_EQ(window.lastMessage(), "No groom open to simulate");
    }
    window.setDocument(windowtest::fixtureGroom({}, false));
    // A refused run must not change whether the cache strip shows, so the state is remembered
    // before the attempt.
    const bool cacheShown = timeline()->isCacheVisible();
    EXPECT_FALSE(window.parts().simulation.simulateTo(5));
    EXPECT_EQ(window.lastMessage(),
              "The graph has no Simulate node: add one between the guides and Interpolate");
    EXPECT_EQ(timeline()->isCacheVisible(), cacheShown);
    expectIdle();
}

TEST(MainWindowSimulationRefusals, WhileAGroomIsMadeInTheBackground) {
    windowtest::WindowFiles files;
    MainWindow window;
    // Opened before background work is switched on, so this groom is ready at once and the window
    // already has a document while the second one loads.
    ASSERT_TRUE(window.parts().files.openPath(files.savedGroom("a.groom")));
    window.setBackgroundWork(true);
    ASSERT_TRUE(window.parts().files.openPath(files.squareObj("b.obj")));
    ASSERT_TRUE(window.lender().loading());
    EXPECT_FALSE(window.parts().simulation.simulateTo(5));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the groom to be ready (or Cancel it) before simulating");
    EXPECT_FALSE(window.parts().simulation.bake(5));
    EXPECT_EQ(window.lastMessage(),
              "Wait for the groom to be ready (or Cancel it) before baking the simulation");
    EXPECT_EQ(window.lender().command().job(), "") << "nothing started";
    // Lets the loading end before the window and its files go away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.lender().loading(); }));
}

TEST_F(MainWindowSimulation, ARunReturnsAtOnceRefusesOtherCommandsAndEndsWithTheFramesCached) {
    openSimulation();
    window.setBackgroundWork(true);
    // simulateTo(-1) runs to the end of the timeline's range, so this range makes it 10 frames.
    timeline()->setRange(1, 10);
    // Posted before the run starts, so it is handled before the run's end is.
    bool answered = false;
    bool busyWhenAnswered = false;
    // A zero timer fires on the next turn of the event loop. If it had fired by the time
    // simulateTo returns, starting the run would have processed events.
    QTimer::singleShot(0, &window, [&] {
        answered = true;
        busyWhenAnswered = !window.lender().command().job().isEmpty();
    });
    ASSERT_TRUE(window.parts().simulation.simulateTo(-1));
    EXPECT_FALSE(answered) << "starting the run took no events";
    EXPECT_EQ(window.lender().command().job(), "simulation");
    EXPECT_EQ(timelineButton("simulate")->property("text").toString(), "Cancel");
    EXPECT_FALSE(timelineButton("bake")->isEnabled());

    struct Refused {
        const char* action;
        std::function<bool()> command;
    };
    const QString abc = folder.file("a.abc");
    const Refused refused[] = {
        {"simulating", [&] { return window.parts().simulation.simulateTo(5); }},
        {"baking the simulation", [&] { return window.parts().simulation.bake(5); }},
        {"clearing the simulation",
         [&] {
             // Clearing is asked for by a signal and has no result, so the entry returns false to
             // fit the table; its refusal shows only in the message.
             emit timeline()->invalidateRequested();
             return false;
         }},
        {"starting another export",
         [&] { return window.parts().exportCommand.exportTo("alembic", abc, {}); }},
        {"baking the cards", [&] { return window.parts().cardBake.bakeTo({}, {}, 64, 1.0f); }},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(r.command()) << r.action;
        EXPECT_EQ(window.lastMessage(),
                  QString("Wait for the simulation to finish (or Cancel it) before ") + r.action);
    }
    // The export's refusal has to come before it creates its file.
    EXPECT_FALSE(std::filesystem::exists(abc.toStdString()));

    // A short run can end within the same turn of the event loop as the posted call.
    const QString message = windowtest::commandMessage([&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }));
        ASSERT_TRUE(waitUntilIdle());
    });
    // The queued call was handled while the run still held the job, which shows that the window
    // goes on answering during a run.
    EXPECT_TRUE(busyWhenAnswered);
    // The times differ on each machine, so only the frame count and the number of decimals are
    // fixed.
    EXPECT_TRUE(
        QRegularExpression("^Simulated 10 frames in \\d+\\.\\d\\d s \\(\\d+\\.\\d ms a frame\\)$")
            .match(message)
            .hasMatch())
        << message.toStdString();
    EXPECT_EQ(simulatedFrames(), 10u);
    EXPECT_EQ(lastMarked(), 10.0);
    EXPECT_TRUE(timeline()->isCacheVisible());
    expectIdle();

    // From the command line a run ends before the call returns.
    window.setBackgroundWork(false);
    // Frames 1 to 10 are still cached from the run above, so this run has none left to make and
    // reports 0.
    EXPECT_EQ(
        windowtest::commandMessage([&] { EXPECT_TRUE(window.parts().simulation.simulateTo(10)); }),
        "Simulated 0 frames in 0.00 s (0.0 ms a frame)");
    expectIdle();
}

TEST_F(MainWindowSimulation, EscapeOrTheTimelinesCancelStopsAtAFrameAndKeepsTheFramesMade) {
    openSimulation();
    window.setBackgroundWork(true);
    // The second case clicks a button on the timeline, so the timeline has to be on screen.
    window.views().overlay->setTimelineVisible(true);
    timeline()->setRange(1, longRange);
    // One button does both jobs: it starts a run when idle and cancels it while one is going.
    QWidget* simulate = timelineButton("simulate");
    struct Case {
        const char* name;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"Escape", [&] { QTest::keyClick(&window, Qt::Key_Escape); }},
        {"Cancel button", [&] { QTest::mouseClick(simulate, Qt::LeftButton); }},
    };
    // Carried from the first case to the second, which continues from the frames the first one
    // made. The wait for marks beyond it therefore proves new progress, not old marks.
    double madeBefore = 0.0;
    for (const Case& c : cases) {
        ASSERT_TRUE(window.parts().simulation.simulateTo(-1)) << c.name;
        ASSERT_TRUE(marksPassWhileBusy(madeBefore)) << c.name << ": the strip grows as it runs";
        c.cancel();
        // An ASSERT inside a lambda leaves only the lambda, so the test still goes on to check the
        // message it got.
        const QString message = windowtest::commandMessage([&] { ASSERT_TRUE(waitUntilIdle()); });
        const QRegularExpressionMatch match =
            QRegularExpression(
                "^Stopped after (\\d+) frames? in \\d+\\.\\d\\d s \\(\\d+\\.\\d ms a "
                "frame\\): the frames made stay in the cache$")
                .match(message);
        ASSERT_TRUE(match.hasMatch()) << c.name << ": " << message.toStdString();
        const int frames = match.captured(1).toInt();
        EXPECT_GE(frames, 1) << c.name;
        EXPECT_LT(madeBefore + frames, double(longRange)) << c.name;
        // The message counts this run's frames alone, while the session holds them all: if the
        // first run stops after 40 and the second after 25 more, both the session and the marks
        // end at 65.
        EXPECT_EQ(simulatedFrames(), uint64_t(madeBefore) + uint64_t(frames)) << c.name;
        EXPECT_EQ(lastMarked(), madeBefore + frames) << c.name << ": a later run goes on from them";
        madeBefore = lastMarked();
        expectIdle();
    }
}

TEST_F(MainWindowSimulation, ABakeWritesTheCacheAndAStoppedOneKeepsTheEarlierBake) {
    openSimulation();
    const QString file = QString::fromStdString(window.document()->simulationBakePath("simulate"));
    // Background work is still off, so the bake has finished and its file is written when the call
    // returns.
    EXPECT_EQ(windowtest::commandMessage([&] { EXPECT_TRUE(window.parts().simulation.bake(6)); }),
              "Baked the simulation to frame 6: " + file);
    ASSERT_TRUE(std::filesystem::exists(file.toStdString()));
    // A bake is recorded in the document, so the title gets the star of an unsaved groom.
    EXPECT_TRUE(window.windowTitle().endsWith(" *")) << window.windowTitle().toStdString();
    // Copied, so that it keeps the first bake's file and stamp whatever the later bakes do to the
    // document's entry.
    const SimCacheRef earlier = window.document()->simCacheEntries().at("simulate");
    const auto earlierBake = window.document()->session().bakedSimulation("simulate");
    const auto earlierWrite = std::filesystem::last_write_time(file.toStdString());

    window.setBackgroundWork(true);
    ASSERT_TRUE(window.parts().simulation.bake(longRange));
    EXPECT_EQ(window.lender().command().job(), "bake of the simulation");
    // The first bake already simulated 6 frames, so only marks beyond 6 show that the second one
    // is really at work when Escape comes.
    ASSERT_TRUE(marksPassWhileBusy(6.0));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(windowtest::commandMessage([&] { ASSERT_TRUE(waitUntilIdle()); }),
              QString("Cannot bake the simulation: the simulation stopped before frame %1: "
                      "nothing baked")
                  .arg(longRange));
    ASSERT_EQ(window.document()->simCacheEntries().size(), 1u);
    const SimCacheRef& kept = window.document()->simCacheEntries().at("simulate");
    EXPECT_EQ(kept.file, earlier.file);
    EXPECT_EQ(kept.stamp, earlier.stamp);
    EXPECT_EQ(window.document()->session().bakedSimulation("simulate"), earlierBake);
    // The same write time shows that the stopped bake did not touch the file on disk, not even to
    // write the same content again.
    EXPECT_EQ(std::filesystem::last_write_time(file.toStdString()), earlierWrite);
    expectIdle();

    const QString message = windowtest::commandMessage([&] {
        ASSERT_TRUE(window.parts().simulation.bake(120));
        ASSERT_TRUE(waitUntilIdle());
    });
    EXPECT_EQ(message, "Baked the simulation to frame 120: " + file);
    // The counterpart of the check after the stopped bake: a finished bake does replace the one
    // the session holds.
    EXPECT_NE(window.document()->session().bakedSimulation("simulate"), earlierBake);
    expectIdle();
}

TEST_F(MainWindowSimulation, ClosingMidRunStopsTheRunAndClosesOnceItEnded) {
    // The close events the window gets: the one refused while busy, then the one after.
    struct CloseCount : QObject {
        int closes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            // Adds one for a close event and nothing for others. Returning false lets every event
            // go on to the window, so counting does not change how it closes.
            closes += event->type() == QEvent::Close;
            return false;
        }
    } count;
    window.installEventFilter(&count);
    openSimulation();
    window.setBackgroundWork(true);
    timeline()->setRange(1, longRange);
    ASSERT_TRUE(window.parts().simulation.simulateTo(-1));
    ASSERT_TRUE(marksPassWhileBusy(0.0));
    // The window refuses this close because a run is going, but takes it as a request to stop the
    // run.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.lastMessage(), "Stopping the simulation before closing...");
    EXPECT_EQ(count.closes, 1);
    const QString message = windowtest::commandMessage([&] { ASSERT_TRUE(waitUntilIdle()); });
    EXPECT_TRUE(message.startsWith("Stopped after ")) << message.toStdString();
    // The test calls close only once, so the second event must come from the window itself after
    // the run has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.closes == 2; }));
    expectIdle();
    // The filter is a local of this test while the window belongs to the fixture and lives longer,
    // so it is taken off before it goes.
    window.removeEventFilter(&count);
}

TEST_F(MainWindowSimulation, ClearingNeedsAGroomAndNoRunningCommand) {
    // Without a groom the request is ignored silently: the message stays empty, unlike the refusal
    // while busy.
    emit timeline()->invalidateRequested();
    EXPECT_EQ(window.lastMessage(), "");
    openSimulation();
    // Gives the document a bake entry, so that the refused clear has something to keep and the
    // later one something to forget.
    ASSERT_TRUE(window.parts().simulation.bake(6)) << window.lastMessage().toStdString();
    window.beginBusy("export", nullptr);
    emit timeline()->invalidateRequested();
    EXPECT_EQ(window.lastMessage(),
              "Wait for the export to finish (or Cancel it) before clearing the simulation");
    EXPECT_FALSE(window.document()->simCacheEntries().empty());
    window.endBusy();

    // The bake left the groom modified. The flag is reset and the title refreshed, so the star
    // seen at the end can only come from the clear.
    window.document()->modified = false;
    window.refreshUndoRedo();
    EXPECT_FALSE(window.windowTitle().endsWith(" *"));
    EXPECT_EQ(windowtest::commandMessage([&] { emit timeline()->invalidateRequested(); }),
              "Simulation cleared: the next frame shown simulates again");
    EXPECT_TRUE(window.document()->simCacheEntries().empty());
    EXPECT_EQ(lastMarked(), 0.0);
    EXPECT_TRUE(window.windowTitle().endsWith(" *")) << "forgetting the bake changed the groom";
}

// The simulation on a host of the test's own, without a window: refused while another command
// holds the groom or without a Simulate node, else run to its frame under the busy guard.
TEST(SimulationCommandOnTestHost, SimulatesUnderTheBusyGuardOrSaysWhyNot) {
    windowtest::TestPartHost host;
    // The same host fills two of the constructor's places, and the command is declared after it,
    // so it is destroyed first.
    SimulationCommand command(host, host, host.views);
    host.show(windowtest::fixtureGroom({}, false));
    EXPECT_FALSE(command.simulateTo(5));
    // The test host puts "! " before a refusal; the message of a finished run below comes without
    // it.
    EXPECT_EQ(host.lastMessage(),
              "! The graph has no Simulate node: add one between the guides and Interpolate");

    host.show(windowtest::simulationGroom());
    ASSERT_TRUE(host.beginBusy("export", nullptr));
    EXPECT_FALSE(command.simulateTo(5));
    EXPECT_EQ(host.lastMessage(),
              "! Wait for the export to finish (or Cancel it) before simulating");
    host.endBusy();

    ASSERT_TRUE(command.simulateTo(5)) << host.lastMessage().toStdString();
    EXPECT_TRUE(host.lastMessage().startsWith("Simulated ")) << host.lastMessage().toStdString();
    // One begin is the test's own export and the other the successful run. The two refused runs
    // added none, and the equal count of ends shows that the guard was released.
    EXPECT_EQ(host.begun, 2);
    EXPECT_EQ(host.ended, 2);
    EXPECT_TRUE(host.lender().sessionFree());
}

} // namespace
} // namespace velloran::app
