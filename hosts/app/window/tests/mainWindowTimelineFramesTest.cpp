// Frames shown from the timeline leave the window's thread: on the commit runner (with a
// simulation's stored frames or its one step on), or lent with the session to the worker when a
// simulation runs further, the shown frame staying until the new one lands and a newer frame
// replacing one still under way.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/FrameScrubber.h"
#include "app/panels/Timeline.h"
#include "app/panels/scrubberGeometry.h"
#include "app/window/MainWindow.h"
#include "graph/GraphDocument.h"
#include "guides/GuideSet.h"
#include "longCommandFixtures.h"
#include "session/DetachedEvaluation.h"
#include "session/GroomSession.h"
#include "strands/frameRate.h"
#include "windowFixtures.h"

#include <QLayout>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <thread>

namespace velloran::app {
namespace {

using windowtest::HeldProbes;
using windowtest::probesRunning;

// A window that evaluates edits on its runner and long work on its worker, as a user's does.
class MainWindowTimelineFrames : public ::testing::Test {
protected:
    void open(std::unique_ptr<GroomDocument> groom) {
        window.setAsyncCommits(true);
        window.setBackgroundWork(true);
        window.setDocument(std::move(groom));
        ASSERT_FALSE(timeline()->isHidden()) << "the groom reads the time";
        // Laid out at the width a shown window gives the bar, for the clicks to land.
        timeline()->resize(1400, timeline()->sizeHint().height());
        timeline()->layout()->invalidate();
        timeline()->layout()->activate();
    }
    Timeline* timeline() { return window.views().overlay->timeline(); }
    QWidget* timelineButton(const char* name) { return timeline()->findChild<QWidget*>(name); }
    void click(const char* name) { QTest::mouseClick(timelineButton(name), Qt::LeftButton); }
    // A press and release on the scrubber where it draws the frame; the frame it picked.
    double scrubTo(double frame) {
        auto* scrubber = timeline()->findChild<FrameScrubber*>("scrubber");
        const ScrubberGeometry geometry(scrubber->size(), scrubber->first(), scrubber->last());
        const QPoint at(int(std::lround(geometry.xOf(frame))), scrubber->height() / 2);
        QTest::mousePress(scrubber, Qt::LeftButton, {}, at);
        QTest::mouseRelease(scrubber, Qt::LeftButton, {}, at);
        return timeline()->frame();
    }
    // The frame of the last evaluation the window showed.
    double shownFrame() {
        return std::round(secondsToFrames(window.refreshReadings().lastRequest->time,
                                          window.document()->frameRate()));
    }
    // A probe evaluation waits in a probe, away from this thread.
    bool probeHeldElsewhere() {
        return QTest::qWaitFor([] { return probesRunning.load() == 1; }) &&
               windowtest::lastProbeThread.load() != std::this_thread::get_id();
    }
    bool busy() { return !window.lender().command().job().isEmpty(); }
    // A call posted now runs: the window's thread takes events.
    bool answers() {
        bool ran = false;
        QTimer::singleShot(0, &window, [&] { ran = true; });
        return QTest::qWaitFor([&] { return ran; });
    }
    QString simulateText() { return timelineButton("simulate")->property("text").toString(); }

    MainWindow window;
};

TEST_F(MainWindowTimelineFrames, AFrameLeavesTheWindowsThreadAndTheShownFrameStaysUntilItLands) {
    open(windowtest::animatedGroom());
    const double before = shownFrame();
    const uint64_t shows = window.refreshReadings().evaluationsShown;
    HeldProbes held;
    click("skipForward");
    ASSERT_TRUE(probeHeldElsewhere()) << "the frame evaluated on the window's thread";
    EXPECT_EQ(timeline()->frame(), 100.0);
    EXPECT_EQ(window.document()->currentFrame(), 100.0);
    EXPECT_TRUE(answers());
    EXPECT_EQ(probesRunning.load(), 1) << "still under way";
    EXPECT_EQ(shownFrame(), before);
    EXPECT_EQ(window.refreshReadings().evaluationsShown, shows);
    EXPECT_EQ(window.refreshReadings().framesShown, 0u);

    held.pass(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.refreshReadings().commitsLanded == 1; }));
    EXPECT_EQ(shownFrame(), 100.0);
    EXPECT_EQ(window.refreshReadings().framesShown, 1u);
    EXPECT_EQ(window.document()->session().lastResult().nodeName, "");
    EXPECT_EQ(window.document()->session().lastError(), nullptr);
}

TEST_F(MainWindowTimelineFrames, ANewerFrameReplacesTheOneUnderWay) {
    open(windowtest::animatedGroom());
    const double before = shownFrame();
    HeldProbes held;
    click("skipForward");
    ASSERT_TRUE(probeHeldElsewhere());
    const std::shared_ptr<DetachedEvaluation> last = window.lender().commitRunner().currentJob();
    ASSERT_NE(last, nullptr);

    const double scrubbed = scrubTo(40);
    ASSERT_NE(scrubbed, 100.0);
    EXPECT_EQ(window.document()->currentFrame(), scrubbed);
    EXPECT_TRUE(last->cancelled.load()) << "the frame under way stops at its next node";
    EXPECT_NE(window.lender().commitRunner().currentJob(), last);
    // The stopped frame ends; the newer one then waits in its own probe.
    ASSERT_TRUE(QTest::qWaitFor([&] { return last->done.load() && probesRunning.load() == 1; }));
    EXPECT_NE(last->error, nullptr) << "stopped, never shown";
    EXPECT_EQ(shownFrame(), before);

    held.pass(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.refreshReadings().commitsLanded == 1; }));
    EXPECT_EQ(shownFrame(), scrubbed);
    EXPECT_EQ(timeline()->frame(), scrubbed);
    EXPECT_EQ(window.refreshReadings().framesShown, 1u);
    EXPECT_EQ(window.lender().commitRunner().currentJob(), nullptr);
}

// The time is in step with the frame on its way: an edit meanwhile replaces that frame's job on
// the runner, going on from the nodes it finished, rather than wait for it here.
TEST_F(MainWindowTimelineFrames, AnEditWhileAFrameIsOnItsWayGoesToTheRunnerAtThatFrame) {
    open(windowtest::animatedGroom());
    HeldProbes held;
    click("skipForward");
    ASSERT_TRUE(probeHeldElsewhere());
    const std::shared_ptr<DetachedEvaluation> frame = window.lender().commitRunner().currentJob();
    const int probeRuns = windowtest::probeRuns.load();

    ASSERT_EQ(window.document()->setParam("color", "melanin", 0.5, true), "");
    window.graphChanged();
    EXPECT_TRUE(frame->cancelled.load());
    EXPECT_EQ(window.lender().commitRunner().jobsStarted(), 2u) << "the edit evaluated here";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.refreshReadings().commitsLanded == 1; }));
    EXPECT_EQ(windowtest::probeRuns.load(), probeRuns) << "the stopped frame's probe served";
    EXPECT_EQ(shownFrame(), 100.0);
    const GraphDocument& live = *window.document()->session().liveGraph();
    EXPECT_EQ(live.graph.nodeOperatorConst(live.nodeId("color")).params().getNumber("melanin", 0),
              0.5);
}

// Played frames do not stop the one under way, which a slow groom would never finish: the newest
// waits for its landing, the frames passed over count as dropped.
TEST_F(MainWindowTimelineFrames, APlayedFrameWaitsForTheOneUnderWayAndTheNewestComesNext) {
    open(windowtest::animatedGroom());
    double seconds = 0.0;
    timeline()->setClock([&] { return seconds; });
    timeline()->setFrame(1);
    HeldProbes held;
    timeline()->setPlaying(true);
    const auto playTo = [&](int frame) {
        // Half a frame in, so no step lands on a frame's edge.
        seconds = (frame - 1 + 0.5) / 24.0;
        timeline()->tick();
    };
    playTo(2);
    ASSERT_TRUE(probeHeldElsewhere());
    const std::shared_ptr<DetachedEvaluation> second = window.lender().commitRunner().currentJob();
    playTo(4);
    playTo(6);
    EXPECT_EQ(timeline()->frame(), 6.0);
    EXPECT_EQ(window.lender().commitRunner().currentJob(), second);
    EXPECT_FALSE(second->cancelled.load());
    EXPECT_EQ(window.document()->currentFrame(), 2.0) << "the time of the frame under way";

    held.pass(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.refreshReadings().commitsLanded == 1; }));
    EXPECT_EQ(shownFrame(), 2.0);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window.lender().commitRunner().jobsStarted() == 2 && probesRunning.load() == 1;
    }));
    EXPECT_EQ(window.document()->currentFrame(), 6.0) << "the newest played frame, not the 4th";
    held.pass(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.refreshReadings().commitsLanded == 2; }));
    EXPECT_EQ(shownFrame(), 6.0);
    timeline()->setPlaying(false);
    EXPECT_EQ(window.lastMessage(), "Played 2 frames, 3 dropped");
}

TEST_F(MainWindowTimelineFrames, AFrameThatSimulatesShowsItsProgressAndCancelStopsIt) {
    open(windowtest::animatedSimulationGroom());
    const double before = shownFrame();
    const double beforeOnTimeline = timeline()->frame();
    const uint64_t shows = window.refreshReadings().evaluationsShown;
    {
        HeldProbes held;
        click("skipForward");
        ASSERT_TRUE(probeHeldElsewhere()) << "the simulation ran on the window's thread";
        EXPECT_TRUE(busy());
        EXPECT_EQ(window.lender().command().job(), "evaluation of frame 100");
        EXPECT_EQ(simulateText(), "Cancel");
        EXPECT_EQ(timeline()->simulationProgress(), std::make_pair(0, 100));
        EXPECT_TRUE(answers());
        EXPECT_EQ(shownFrame(), before);
        // Frame by frame until the timeline counts one simulated.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (probesRunning.load() == 1 && held.passesLeft() == 0)
                    held.pass(1);
                return timeline()->simulationProgress().first > 0;
            },
            20000));
        EXPECT_TRUE(busy());
        EXPECT_EQ(timeline()->simulationProgress().second, 100);

        QTest::mouseClick(timelineButton("simulate"), Qt::LeftButton);
        EXPECT_TRUE(window.lender().command().cancelRequested().load());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(); }, 20000));
    EXPECT_TRUE(windowtest::idleAfterLongCommand(window));
    EXPECT_EQ(simulateText(), "Simulate");
    EXPECT_EQ(shownFrame(), before);
    EXPECT_EQ(window.refreshReadings().evaluationsShown, shows);
    EXPECT_EQ(timeline()->frame(), beforeOnTimeline) << "back to the frame shown";
    EXPECT_EQ(window.document()->currentFrame(), before);
    EXPECT_EQ(window.lastMessage(),
              QStringLiteral("Stopped before frame 100: frame %1 stays shown, the frames "
                             "simulated stay in the cache")
                  .arg(beforeOnTimeline));
    const uint64_t simulated = window.document()->session().simulateNodes().at(0).frames;
    EXPECT_GT(simulated, 0u);
    EXPECT_LT(simulated, 100u);
}

// Clear at a later frame simulates the frame shown again, off the window's thread.
TEST_F(MainWindowTimelineFrames, AClearedSimulationSimulatesTheFrameShownInTheBackground) {
    open(windowtest::animatedSimulationGroom());
    click("skipForward");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(); }, 60000));
    ASSERT_EQ(shownFrame(), 100);
    {
        HeldProbes held;
        click("clear");
        ASSERT_TRUE(probeHeldElsewhere()) << "the simulation ran on the window's thread";
        EXPECT_TRUE(busy());
        EXPECT_TRUE(answers());
        EXPECT_EQ(shownFrame(), 100);
        held.pass(1000);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(); }, 60000));
    EXPECT_TRUE(windowtest::idleAfterLongCommand(window));
    EXPECT_EQ(window.document()->session().simulateNodes().at(0).frames, 100u);
}

TEST_F(MainWindowTimelineFrames, ANewerFrameReplacesOneThatSimulatesAndLandsInItsPlace) {
    open(windowtest::animatedSimulationGroom());
    double scrubbed = 0.0;
    {
        HeldProbes held;
        click("skipForward");
        ASSERT_TRUE(probeHeldElsewhere());
        scrubbed = scrubTo(20);
        ASSERT_NE(scrubbed, 100.0);
        EXPECT_TRUE(window.lender().command().cancelRequested().load());
        EXPECT_EQ(window.lender().command().job(), "evaluation of frame 100");
        // The stopped run ends at its frame's end; the scrubbed frame is lent next.
        held.pass(1);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window.lender().command().job() ==
                       QStringLiteral("evaluation of frame %1").arg(scrubbed) &&
                   probesRunning.load() == 1;
        }));
        EXPECT_FALSE(window.lender().command().cancelRequested().load());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(); }, 20000));
    EXPECT_EQ(shownFrame(), scrubbed);
    EXPECT_EQ(timeline()->frame(), scrubbed);
    EXPECT_EQ(window.document()->currentFrame(), scrubbed);
    EXPECT_EQ(window.refreshReadings().framesShown, 1u);
    GroomSession& session = window.document()->session();
    EXPECT_EQ(session.lastError(), nullptr);
    EXPECT_NE(session.simulationFrames("simulate", int32_t(scrubbed)), nullptr);
    EXPECT_EQ(session.simulationFrames("simulate", int32_t(scrubbed) + 1), nullptr)
        << "simulated to the scrubbed frame, not to the stopped one";

    // A simulated frame evaluates on the runner, as a drag's value does: the window stays free for
    // edits, and nothing of the frame evaluates here, the simulation's check neither.
    {
        HeldProbes held;
        const double back = scrubTo(scrubbed / 2);
        ASSERT_LT(back, scrubbed);
        ASSERT_TRUE(probeHeldElsewhere()) << "the simulation's check ran on the window's thread";
        EXPECT_FALSE(busy());
        EXPECT_NE(window.lender().commitRunner().currentJob(), nullptr);
        EXPECT_EQ(simulateText(), "Simulate") << "nothing to simulate";
        EXPECT_TRUE(answers());
        EXPECT_EQ(shownFrame(), scrubbed);
        held.pass(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == back; }));
        EXPECT_NE(windowtest::lastProbeThread.load(), std::this_thread::get_id());
        EXPECT_EQ(session.lastError(), nullptr);
        EXPECT_EQ(window.document()->currentFrame(), back);
        EXPECT_EQ(session.simulationFrames("simulate", int32_t(scrubbed) + 1), nullptr);
    }
}

// Played on, a frame one step past the simulated ones steps on the runner, so that the window
// answers while the groom plays. Played further on than that, the playback goes on from the
// simulation's next frame, as a simulation plays every frame; one behind the frame shown catches
// up on the worker.
TEST_F(MainWindowTimelineFrames, APlayedSimulationStepsEachFrameOnTheRunner) {
    open(windowtest::animatedSimulationGroom());
    // Frame 1 starts the simulation, on the runner too.
    click("skipBack");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == 1.0; }));
    EXPECT_FALSE(busy());
    ASSERT_NE(window.document()->session().simulationFrames("simulate", 1), nullptr);
    double seconds = 0.0;
    timeline()->setClock([&] { return seconds; });
    timeline()->setPlaying(true);
    // The clock moves on by that many frames, half a frame in, so that no step lands on an edge.
    const auto advance = [&](double frames) {
        seconds += frames / 24.0;
        timeline()->tick();
    };
    seconds = 0.5 / 24.0;
    GroomSession& session = window.document()->session();
    {
        HeldProbes held;
        advance(1);
        ASSERT_EQ(timeline()->frame(), 2.0);
        ASSERT_TRUE(probeHeldElsewhere()) << "the step ran on the window's thread";
        EXPECT_FALSE(busy());
        EXPECT_TRUE(answers());
        EXPECT_EQ(shownFrame(), 1.0);
        EXPECT_EQ(session.simulationFrames("simulate", 2), nullptr) << "the step is the job's";
        held.pass(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == 2.0; }));
        EXPECT_NE(windowtest::lastProbeThread.load(), std::this_thread::get_id());
        EXPECT_NE(session.simulationFrames("simulate", 2), nullptr) << "the step landed";
        EXPECT_TRUE(timeline()->isPlaying());
    }
    {
        HeldProbes held;
        advance(4);
        EXPECT_EQ(timeline()->frame(), 3.0) << "the playback goes on from the next frame";
        ASSERT_TRUE(probeHeldElsewhere());
        EXPECT_FALSE(busy());
        EXPECT_TRUE(answers());
        held.pass(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == 3.0; }));
        EXPECT_NE(windowtest::lastProbeThread.load(), std::this_thread::get_id());
        EXPECT_NE(session.simulationFrames("simulate", 3), nullptr);
        EXPECT_EQ(session.simulationFrames("simulate", 4), nullptr);
        EXPECT_TRUE(timeline()->isPlaying());
        EXPECT_EQ(window.playbackDropped(), 0u) << "the frames passed over showed after all";
    }
    // The simulation gone, a played frame simulates it from its start on the worker; Cancel
    // stops the playback too, the newer played frames with it.
    ASSERT_EQ(window.document()->invalidateSimulation(), "");
    {
        HeldProbes held;
        advance(2);
        const double played = timeline()->frame();
        ASSERT_GT(played, 3.0);
        ASSERT_TRUE(probeHeldElsewhere());
        EXPECT_EQ(window.lender().command().job(),
                  QStringLiteral("evaluation of frame %1").arg(played));
        EXPECT_TRUE(timeline()->isPlaying());
        advance(1);
        EXPECT_FALSE(window.lender().command().cancelRequested().load()) << "a played frame waits";
        QTest::keyClick(&window, Qt::Key_Escape);
        held.pass(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(); }, 20000));
        EXPECT_EQ(window.lastMessage(),
                  QStringLiteral("Stopped before frame %1: frame 3 stays shown, the frames "
                                 "simulated stay in the cache")
                      .arg(played));
    }
    EXPECT_FALSE(timeline()->isPlaying());
    EXPECT_EQ(shownFrame(), 3.0);
    EXPECT_EQ(window.document()->currentFrame(), 3.0);
    EXPECT_EQ(timeline()->frame(), 3.0);
}

// The simulated groom with its guides trimmed by a Length "guideLength" before the simulation:
// an edit there changes what the simulation consumes.
std::unique_ptr<GroomDocument> trimmedSimulationGroom() {
    std::unique_ptr<GroomDocument> document = windowtest::animatedSimulationGroom();
    nlohmann::json graph = document->graphJson;
    graph["nodes"].push_back({{"name", "guideLength"}, {"type", "Length"}});
    for (nlohmann::json& connection : graph["connections"])
        if (connection["to"] == "guideProbe")
            connection["from"] = "guideLength";
    graph["connections"].push_back(
        {{"from", "guides"}, {"to", "guideLength"}, {"input", "strands"}});
    EXPECT_EQ(document->replaceGraph(graph.dump()), "");
    document->modified = false;
    return document;
}

// The job of the edit finds, on the runner, that the simulated frames were made from other
// guides: the simulation runs again from its start on the worker, with its progress, and the
// edited groom shows once it is there.
TEST_F(MainWindowTimelineFrames, AnEditUpstreamOfTheSimulationSimulatesItAgainOnTheWorker) {
    open(trimmedSimulationGroom());
    const double frame = scrubTo(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy() && shownFrame() == frame; }, 20000));
    GroomSession& session = window.document()->session();
    ASSERT_EQ(session.simulateNodes().at(0).frames, uint64_t(frame));
    const std::shared_ptr<const GuideSet> before = session.simulationFrames("simulate", 2);
    {
        HeldProbes held;
        ASSERT_EQ(window.document()->setParam("guideLength", "keep", 0.5, true), "");
        window.graphChanged();
        ASSERT_TRUE(probeHeldElsewhere()) << "the edit's simulation evaluated here";
        EXPECT_FALSE(busy()) << "on the runner first";
        // The runner's check passes, then the simulation's frames one by one.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (probesRunning.load() == 1 && held.passesLeft() == 0)
                    held.pass(1);
                return busy();
            },
            20000));
        EXPECT_EQ(window.lender().command().job(),
                  QStringLiteral("evaluation of frame %1").arg(frame));
        EXPECT_EQ(simulateText(), "Cancel");
        EXPECT_EQ(timeline()->simulationProgress().second, int(frame));
        EXPECT_TRUE(answers());
        held.pass(1000);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(); }, 20000));
    EXPECT_TRUE(windowtest::idleAfterLongCommand(window));
    EXPECT_EQ(session.lastError(), nullptr);
    EXPECT_EQ(shownFrame(), frame);
    EXPECT_EQ(session.simulateNodes().at(0).frames, uint64_t(frame));
    const std::shared_ptr<const GuideSet> after = session.simulationFrames("simulate", 2);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "simulated again from the trimmed guides";
    EXPECT_NE(after->contentHash(), before->contentHash());
}

} // namespace
} // namespace velloran::app
