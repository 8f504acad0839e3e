// When the window evaluates now and when in the background, and what a landing brings back.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "app/window/lastNodeOfType.h"
#include "graph/GraphDocument.h"
#include "guides/GuideHierarchy.h"
#include "longCommandFixtures.h"
#include "mesh/ScalpMesh.h"
#include "session/DetachedEvaluation.h"
#include "session/GroomSession.h"
#include "strands/CardMesh.h"
#include "strands/StrandSet.h"
#include "windowFixtures.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

using windowtest::fixtureGroom;

// The "Velloran: " lines of a captured standard error that hold the text.
int reportsHolding(const std::string& captured, const std::string& text) {
    int count = 0;
    for (size_t at = captured.find(text); at != std::string::npos;
         at = captured.find(text, at + text.size()))
        ++count;
    return count;
}

// A window with asynchronous commits showing the fixture groom, evaluated once.
struct LandingFixture {
    LandingFixture() {
        window.setAsyncCommits(true);
        window.setDocument(fixtureGroom());
    }
    // A parameter edit as a panel makes it, then the window's answer to it.
    void edit(double level) {
        ASSERT_EQ(window.document()->setParam("probe", "level", level, true), "");
        window.graphChanged();
    }
    // The probe made to sleep 300 ms, and the background job that evaluates it; null when the
    // edit failed.
    std::shared_ptr<DetachedEvaluation> startSlowJob() {
        if (!window.document()->setParam("probe", "waitMs", 300, true).empty())
            return nullptr;
        window.graphChanged();
        return window.lender().commitRunner().currentJob();
    }
    // A number parameter of a node as the live graph holds it.
    double liveNumber(const std::string& node, const std::string& name) {
        const GraphDocument& live = *window.document()->session().liveGraph();
        return live.graph.nodeOperatorConst(live.nodeId(node)).params().getNumber(name, 0.0);
    }
    MainWindow window;
};

TEST(MainWindowLanding, AnEditWithTheSameViewRunsInTheBackgroundAndLandsOnThePoll) {
    LandingFixture f;
    MainWindow& window = f.window;
    EXPECT_EQ(window.lender().commitRunner().jobsStarted(), 0u);
    ASSERT_TRUE(window.refreshReadings().lastRequest.has_value());
    const auto shown = window.document()->session().lastResult().strands;
    ASSERT_NE(shown, nullptr);

    f.edit(0.25);
    EXPECT_EQ(window.lender().commitRunner().jobsStarted(), 1u);
    ASSERT_NE(window.lender().commitRunner().currentJob(), nullptr);
    EXPECT_TRUE(window.views().commitPoll->isActive());
    // The viewport keeps its picture until the job lands.
    EXPECT_EQ(window.document()->session().lastResult().strands, shown);

    windowtest::waitForCommitLanding(window, 0);
    EXPECT_EQ(window.refreshReadings().commitsLanded, 1u);
    EXPECT_EQ(window.lender().commitRunner().currentJob(), nullptr);
    EXPECT_FALSE(window.views().commitPoll->isActive());
    EXPECT_GT(window.refreshReadings().lastCommitMs, 0.0);
    EXPECT_EQ(window.lender().commitRunner().jobsStarted(), 1u);
}

TEST(MainWindowLanding, AnEditWhileAJobRunsStopsItAndRunsInTheBackgroundToo) {
    LandingFixture f;
    MainWindow& window = f.window;
    const auto shown = window.document()->session().lastResult().strands;
    // The first job sleeps in the probe while the second edit comes.
    ASSERT_EQ(window.document()->setParam("probe", "waitMs", 300, true), "");
    window.graphChanged();
    ASSERT_EQ(window.lender().commitRunner().jobsStarted(), 1u);
    const std::shared_ptr<DetachedEvaluation> first = window.lender().commitRunner().currentJob();
    ASSERT_NE(first, nullptr);

    f.edit(0.5);
    EXPECT_EQ(window.lender().commitRunner().jobsStarted(), 2u)
        << "the edit went to the background";
    EXPECT_TRUE(first->cancelled.load());
    EXPECT_EQ(window.document()->session().lastResult().strands, shown);

    windowtest::waitForCommitLanding(window, 0);
    EXPECT_EQ(window.refreshReadings().commitsLanded, 1u);
    ASSERT_TRUE(first->done.load());
    ASSERT_NE(first->error, nullptr) << "the replaced job stopped after the probe";
    EXPECT_EQ(window.lender().commitRunner().currentJob(), nullptr);
}

// An edit downstream of what a running job already did (a value typed while a large groom's
// first evaluation runs) stops the job, and the job queued behind it goes on from the nodes the
// stopped one finished: the probe it ran is not run again.
TEST(MainWindowLanding, AnEditWhileAJobRunsGoesOnFromTheNodesTheStoppedJobFinished) {
    LandingFixture f;
    MainWindow& window = f.window;
    GroomSession& session = window.document()->session();
    const auto shown = session.lastResult().strands;
    const std::shared_ptr<DetachedEvaluation> first = f.startSlowJob();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return windowtest::probesRunning.load() == 1; }, 5000));
    const int probeRuns = windowtest::probeRuns.load();

    ASSERT_EQ(window.document()->setParam("color", "melanin", 0.5, true), "");
    window.graphChanged();
    EXPECT_TRUE(first->cancelled.load());
    windowtest::waitForCommitLanding(window, 0);
    ASSERT_TRUE(first->done.load());
    EXPECT_NE(first->error, nullptr) << "stopped before the colour";
    EXPECT_EQ(windowtest::probeRuns.load(), probeRuns) << "the stopped job's probe result served";
    EXPECT_EQ(window.refreshReadings().commitsLanded, 1u);
    ASSERT_NE(session.lastResult().strands, nullptr);
    EXPECT_NE(session.lastResult().strands, shown);
    EXPECT_EQ(f.liveNumber("color", "melanin"), 0.5);
    EXPECT_EQ(f.liveNumber("probe", "waitMs"), 300.0);
}

// A control pressed while a job runs (the evaluation after opening a large groom) waits for
// nothing: the drag's values wait for the job's landing, and its refresh evaluates the last of
// them on the job's work, the nodes upstream of the dragged one not run again.
TEST(MainWindowLanding, AValueDraggedWhileAJobRunsWaitsForItsLandingAndEvaluatesOnItsWork) {
    LandingFixture f;
    MainWindow& window = f.window;
    GroomSession& session = window.document()->session();
    const auto shown = session.lastResult().strands;
    const std::shared_ptr<DetachedEvaluation> job = f.startSlowJob();
    ASSERT_NE(job, nullptr);

    window.setViewportPaused(true);
    for (const double melanin : {0.5, 0.6}) {
        ASSERT_EQ(window.document()->setParam("color", "melanin", melanin, false), "");
        window.graphChanged();
    }
    EXPECT_EQ(window.lender().commitRunner().currentJob(), job) << "nothing landed the job";
    EXPECT_FALSE(job->cancelled.load());
    EXPECT_EQ(session.lastResult().strands, shown) << "the drag shows the groom until it lands";

    windowtest::waitForCommitLanding(window, 0);
    EXPECT_NE(session.lastResult().strands, shown);
    EXPECT_NE(windowtest::lastProbeThread.load(), std::this_thread::get_id())
        << "the probe ran in the job only";
    EXPECT_EQ(f.liveNumber("color", "melanin"), 0.6) << "the last value was evaluated";
    window.setViewportPaused(false);
}

// The cards' graph evaluates every strand again: done on the window's thread, entering Cards
// mode held it a quarter of a second on the sample.
TEST(MainWindowLanding, EnteringCardsModeBuildsTheCardsInTheBackgroundAndLandsThem) {
    MainWindow window;
    window.setAsyncCommits(true);
    window.setDocument(windowtest::cardsGroom());
    ASSERT_FALSE(window.document()->cardsNodes().empty());
    const GroomSession& session = window.document()->session();
    const auto shown = session.lastResult().strands;
    ASSERT_NE(shown, nullptr);

    const auto* hint = window.views().overlay->cardsPanel()->findChild<QLabel*>("cardsHint");
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(window.showMode("cards"));
    EXPECT_EQ(window.lender().commitRunner().jobsStarted(), 1u);
    const std::shared_ptr<DetachedEvaluation> job = window.lender().commitRunner().currentJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(session.lastResult().cardMesh, nullptr) << "the strands stay until the cards land";
    EXPECT_EQ(session.lastResult().strands, shown);
    EXPECT_FALSE(window.shown().display.showGuides) << "Groom mode's guides go at once";
    EXPECT_EQ(hint->text().toStdString(), "Building the cards...");
    while (!job->done.load())
        QThread::msleep(1);
    ASSERT_NE(job->cardsGraph, nullptr);
    const uint64_t cardsRuns = job->cardsGraph->graph.nodeEvaluations;
    EXPECT_GT(cardsRuns, 0u);

    windowtest::waitForCommitLanding(window, 0);
    ASSERT_NE(session.lastResult().cardMesh, nullptr);
    EXPECT_FALSE(session.lastResult().cardMesh->cards.empty());
    EXPECT_TRUE(window.shown().display.showCards);
    EXPECT_TRUE(hint->text().contains(QString::fromUtf8(" cards · ")))
        << hint->text().toStdString();
    ASSERT_NE(session.cardsGraph(), nullptr);
    EXPECT_EQ(session.cardsGraph()->graph.nodeEvaluations, cardsRuns)
        << "the landing's frame was served by the job's work";
}

// The cards graph builds the shown cards from every strand; the live graph building them too, at
// the view's budget, made a card value dragged on the sample cost 68 ms a step instead of 46.
TEST(MainWindowLanding, InCardsModeADraggedValueBuildsTheCardsOnce) {
    MainWindow window;
    window.setDocument(windowtest::cardsGroom());
    const std::vector<std::string> cardsNodes = window.document()->cardsNodes();
    ASSERT_EQ(cardsNodes.size(), 1u);
    ASSERT_TRUE(window.showMode("cards"));
    const EvaluationResult& result = window.document()->session().lastResult();
    ASSERT_NE(result.cardMesh, nullptr);
    const std::shared_ptr<const CardMesh> before = result.cardMesh;

    window.setViewportPaused(true);
    ASSERT_EQ(window.document()->setParam(cardsNodes.front(), "widthScale", 1.5, true), "");
    window.graphChanged();
    ASSERT_NE(result.cardMesh, nullptr);
    EXPECT_NE(result.cardMesh, before) << "the dragged value reached the shown cards";
    EXPECT_FALSE(result.cardMesh->cards.empty());
    ASSERT_NE(result.strands, nullptr);
    EXPECT_TRUE(result.strands->cards.empty()) << "the live graph built the cards too";
    window.setViewportPaused(false);
}

TEST(MainWindowLanding, AChangeOfViewOrWhatMustStayInStepEvaluatesNow) {
    const struct {
        const char* what;
        std::function<void(MainWindow&)> change;
    } cases[] = {
        {"the preview density",
         [](MainWindow& w) { w.views().displayPage->densitySlider()->setValue(0.5); }},
        {"the point budget",
         [](MainWindow& w) { w.views().displayPage->pointBudgetSlider()->setValue(100); }},
        {"the time", [](MainWindow& w) { w.document()->setTime(5.0); }},
        {"a dragged control", [](MainWindow& w) { w.setViewportPaused(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LandingFixture f;
        c.change(f.window);
        f.edit(0.5);
        EXPECT_EQ(f.window.lender().commitRunner().jobsStarted(), 0u);
        EXPECT_EQ(f.window.lender().commitRunner().currentJob(), nullptr);
        ASSERT_TRUE(f.window.refreshReadings().lastRequest.has_value());
        EXPECT_EQ(f.window.refreshReadings().lastRequest->time, f.window.document()->currentTime);
    }

    // Another viewed node evaluates at once, with the view it asked for.
    LandingFixture f;
    emit f.window.views().graphView->viewNodeChanged("resample");
    EXPECT_EQ(f.window.lender().commitRunner().jobsStarted(), 0u);
    EXPECT_EQ(f.window.lender().commitRunner().currentJob(), nullptr);
    ASSERT_TRUE(f.window.refreshReadings().lastRequest.has_value());
    EXPECT_EQ(f.window.refreshReadings().lastRequest->viewNode, "resample");
}

TEST(MainWindowLanding, TheStatusLineCountsStrandsPointsAndGuides) {
    LandingFixture f;
    const QRegularExpression status(
        "^1500 strands, 48000 points, 12 guides, evaluated in \\d+\\.\\d ms$");
    EXPECT_TRUE(status.match(f.window.refreshReadings().evaluationStatus).hasMatch())
        << f.window.refreshReadings().evaluationStatus.toStdString();
    EXPECT_EQ(f.window.lastMessage(), f.window.refreshReadings().evaluationStatus);
}

TEST(MainWindowLanding, AResultWithErrorsReportsOnlyItsFirstAndKeepsTheStatusLine) {
    LandingFixture f;
    f.window.setAsyncCommits(false);
    const QString before = f.window.refreshReadings().evaluationStatus;
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(f.window.document()->setParam("probe", "fail", true, true), "");
    testing::internal::CaptureStderr();
    f.window.refresh(false);
    const std::string captured = testing::internal::GetCapturedStderr();
    int errors = 0;
    for (const SessionMessage& message : f.window.document()->session().lastResult().messages)
        errors += message.error;
    EXPECT_GE(errors, 1);
    EXPECT_EQ(reportsHolding(captured, windowtest::probeFailure), 1) << captured;
    EXPECT_EQ(f.window.refreshReadings().evaluationStatus, before);
    EXPECT_TRUE(f.window.lastMessage().contains(windowtest::probeFailure));
}

// A scalp twice its size, which the session notices as a change of scale.
void doubleTheScalp(GroomSession& session) {
    std::vector<Vec3f> points = session.scalp()->points();
    for (Vec3f& point : points)
        point = point * 2.0f;
    session.updateScalpPoints(points, nullptr);
}

TEST(MainWindowLanding, EachScaleNoticeIsReportedOnce) {
    LandingFixture f;
    GroomSession& session = f.window.document()->session();
    doubleTheScalp(session);
    testing::internal::CaptureStderr();
    f.window.refresh(true);
    f.window.refresh(true);
    const std::string captured = testing::internal::GetCapturedStderr();
    ASSERT_NE(session.scaleMessageSerial(), 0u);
    EXPECT_EQ(reportsHolding(captured, session.scaleMessage()), 1) << captured;
    EXPECT_EQ(f.window.refreshReadings().scaleNotice.session, &session);
    EXPECT_EQ(f.window.refreshReadings().scaleNotice.serial, session.scaleMessageSerial());
}

// Each session counts its notices from the start, and a groom made after another was closed
// may take its session's place in memory: every groom shown reports its own notice.
TEST(MainWindowLanding, AScaleNoticeIsReportedForEveryGroomShown) {
    LandingFixture f;
    const auto rescaledNotices = [&f] {
        GroomSession& session = f.window.document()->session();
        doubleTheScalp(session);
        testing::internal::CaptureStderr();
        f.window.refresh(true);
        const std::string captured = testing::internal::GetCapturedStderr();
        return reportsHolding(captured, session.scaleMessage());
    };
    EXPECT_EQ(rescaledNotices(), 1);
    const uint64_t serial = f.window.document()->session().scaleMessageSerial();
    // The replacement forgets the notice, so a session at the same address reports its own.
    f.window.setDocument(fixtureGroom());
    EXPECT_EQ(f.window.refreshReadings().scaleNotice.session, nullptr);
    EXPECT_EQ(f.window.refreshReadings().scaleNotice.serial, 0u);
    EXPECT_EQ(rescaledNotices(), 1);
    EXPECT_EQ(f.window.document()->session().scaleMessageSerial(), serial);
}

// A live stroke as the viewport's brush session and the session see it: the preview graph
// warmed, the stroke's own copy of the guides held (what a guide brush's dab leaves).
void beginStroke(MainWindow& window) {
    GroomSession& session = window.document()->session();
    window.landCommit(false);
    window.brushSession().previewFrame(window.viewRequest());
    window.brushSession().tool.active = true;
    if (!session.editedHierarchy())
        session.setEditedHierarchy(std::make_shared<GuideHierarchy>(*session.currentHierarchy()),
                                   false);
}

void endStroke(MainWindow& window) {
    window.landDabs(false);
    window.brushSession().tool.active = false;
    window.document()->session().setEditedHierarchy(nullptr, false);
}

TEST(MainWindowLanding, DabsDuringARunningDabJobQueueOneFollowUp) {
    LandingFixture f;
    MainWindow& window = f.window;
    window.setAsyncDabs(true);
    ASSERT_EQ(window.document()->setParam("probe", "waitMs", 200, true), "");
    window.refresh(false);
    beginStroke(window);
    ASSERT_TRUE(window.requestDab());
    ASSERT_EQ(window.lender().dabRunner().jobsStarted(), 1u);
    EXPECT_TRUE(window.requestDab());
    EXPECT_TRUE(window.requestDab());
    EXPECT_TRUE(window.runnerFlags().dabQueued);
    EXPECT_EQ(window.lender().dabRunner().jobsStarted(), 1u);

    window.landDabs(true);
    EXPECT_EQ(window.refreshReadings().dabsLanded, 1u);
    EXPECT_EQ(window.lender().dabRunner().jobsStarted(), 2u);
    EXPECT_FALSE(window.runnerFlags().dabQueued);
    endStroke(window);
    EXPECT_EQ(window.refreshReadings().dabsLanded, 2u);
    EXPECT_EQ(window.lender().dabRunner().jobsStarted(), 2u);
}

// A stroke pressed while the commit runner's job runs: evaluating the press now would first
// wait for that job. The press waits for its landing instead, and the window answers meanwhile.
TEST(MainWindowLanding, AStrokesFirstDabWaitsForARunningJobToLand) {
    for (const bool warmUp : {false, true}) {
        SCOPED_TRACE(warmUp ? "the preview's warm-up runs" : "an edit's job runs");
        LandingFixture f;
        MainWindow& window = f.window;
        window.setAsyncDabs(true);
        GroomSession& session = window.document()->session();
        ASSERT_EQ(window.document()->setParam("probe", "waitMs", 150, true), "");
        window.graphChanged();
        if (warmUp) {
            windowtest::waitForCommitLanding(window, 0);
            window.startCommit();
        }
        const std::shared_ptr<DetachedEvaluation> running =
            window.lender().commitRunner().currentJob();
        ASSERT_NE(running, nullptr);
        ASSERT_EQ(running->preview, warmUp);
        const uint64_t landed = window.refreshReadings().commitsLanded;

        window.brushSession().tool.active = true;
        session.setEditedHierarchy(std::make_shared<GuideHierarchy>(*session.currentHierarchy()),
                                   false);
        Q_EMIT window.views().viewport->strokeStarted();
        Q_EMIT window.views().viewport->strokeDabbed();
        Q_EMIT window.views().viewport->strokeDabbed();
        EXPECT_EQ(window.lender().commitRunner().currentJob(), running) << "the press took the job";
        EXPECT_EQ(window.refreshReadings().commitsLanded, landed);
        EXPECT_TRUE(window.runnerFlags().firstDabWaits);
        EXPECT_EQ(window.lender().dabRunner().jobsStarted(), 0u);
        EXPECT_EQ(window.refreshReadings().lastDabRefreshMs, 0.0) << "nothing evaluated now";

        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.runnerFlags().firstDabWaits; }, 20000));
        EXPECT_EQ(window.lender().commitRunner().currentJob(), nullptr);
        // The warmed preview graph adopted in the stroke or not, the dab went to the dab runner:
        // on a large groom even the warmed graph's dab holds the window too long.
        EXPECT_EQ(window.refreshReadings().commitsLanded, landed + (warmUp ? 0 : 1));
        EXPECT_EQ(window.lender().dabRunner().jobsStarted(), 1u)
            << "the dab went to the dab runner";
        EXPECT_EQ(window.refreshReadings().lastDabRefreshMs, 0.0) << "nothing evaluated now";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.refreshReadings().dabsLanded == 1; }, 20000));
        EXPECT_EQ(session.lastUsedGraph(), session.previewGraph());
        endStroke(window);
    }
}

// A stroke pressed with nothing running: its first dab goes to the dab runner rather than
// holding the window, and the dabs after it follow it there.
TEST(MainWindowLanding, AStrokesFirstDabWithNothingRunningGoesToTheDabRunner) {
    LandingFixture f;
    MainWindow& window = f.window;
    window.setAsyncDabs(true);
    GroomSession& session = window.document()->session();
    window.brushSession().previewFrame(window.viewRequest());
    ASSERT_EQ(window.lender().commitRunner().currentJob(), nullptr);
    ASSERT_EQ(window.refreshReadings().lastDabRefreshMs, 0.0) << "no dab shown yet";
    const uint64_t landed = window.refreshReadings().dabsLanded;

    window.brushSession().tool.active = true;
    session.setEditedHierarchy(std::make_shared<GuideHierarchy>(*session.currentHierarchy()),
                               false);
    Q_EMIT window.views().viewport->strokeStarted();
    Q_EMIT window.views().viewport->strokeDabbed();
    EXPECT_EQ(window.lender().dabRunner().jobsStarted(), 1u)
        << "the first dab went to the dab runner";
    EXPECT_EQ(window.refreshReadings().lastDabRefreshMs, 0.0) << "nothing evaluated now";
    Q_EMIT window.views().viewport->strokeDabbed();
    EXPECT_TRUE(window.runnerFlags().dabQueued) << "the next dab waits for the first one's landing";
    EXPECT_EQ(window.lender().dabRunner().jobsStarted(), 1u);

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.refreshReadings().dabsLanded == landed + 2; }, 20000));
    EXPECT_EQ(window.lender().dabRunner().jobsStarted(), 2u);
    EXPECT_EQ(session.lastUsedGraph(), session.previewGraph());
    endStroke(window);
}

// The release's commit shows what a dab still running would show: that dab is told to stop at
// its next node, and its landing still gives the preview graph back.
TEST(MainWindowLanding, AReleaseStopsTheDabStillRunning) {
    LandingFixture f;
    MainWindow& window = f.window;
    window.setAsyncDabs(true);
    window.refresh(false);
    beginStroke(window);
    ASSERT_TRUE(window.requestDab());
    const std::shared_ptr<DetachedEvaluation> dab = window.lender().dabRunner().currentJob();
    ASSERT_NE(dab, nullptr);

    Q_EMIT window.views().viewport->strokeReleasing();
    EXPECT_TRUE(dab->cancelled.load());
    endStroke(window);
    EXPECT_TRUE(dab->done.load());
    EXPECT_EQ(window.lender().dabRunner().currentJob(), nullptr);
    EXPECT_NE(window.document()->session().previewGraph(), nullptr) << "the graph came back";
    EXPECT_FALSE(window.document()->session().previewGraphLent());
}

// A refresh that evaluates now, or a control's press, lands the running job first. A job an
// edit replaced is never adopted (the nodes it finished seed the live graph), and the stroke
// preview's warm-up serves only a stroke: those stop at their next node instead of holding the
// window until they end. The rest are waited for.
TEST(MainWindowLanding, LandingNowStopsAJobThatServesNothingAndWaitsForOneThatServes) {
    const struct {
        const char* what;
        bool warmUp;
        bool editedAfter;
        bool inStroke;
        bool stops;
    } cases[] = {
        {"an edit's job, replaced by another edit", false, true, false, true},
        {"an edit's job, still current", false, false, false, false},
        {"the warm-up, a control pressed", true, false, false, true},
        {"the warm-up, in a stroke", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LandingFixture f;
        MainWindow& window = f.window;
        ASSERT_EQ(window.document()->setParam("probe", "waitMs", 200, true), "");
        if (c.warmUp)
            window.startCommit();
        else
            window.graphChanged();
        const std::shared_ptr<DetachedEvaluation> job = window.lender().commitRunner().currentJob();
        ASSERT_NE(job, nullptr);
        ASSERT_EQ(job->preview, c.warmUp);
        // The job is still in the probe when the landing comes.
        ASSERT_TRUE(QTest::qWaitFor([] { return windowtest::probesRunning.load() > 0; }, 20000));
        if (c.editedAfter) {
            ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
        }
        window.brushSession().tool.active = c.inStroke;
        const GraphDocument* live = window.document()->session().liveGraph();
        window.landCommit(false);
        EXPECT_EQ(window.lender().commitRunner().currentJob(), nullptr);
        EXPECT_TRUE(job->done.load());
        EXPECT_EQ(job->cancelled.load(), c.stops);
        EXPECT_EQ(job->error != nullptr, c.stops) << "a stopped job is not adopted";
        if (!c.warmUp) {
            EXPECT_NE(window.document()->session().liveGraph(), live) << "adopted or seeded";
        }
        window.brushSession().tool.active = false;
    }
}

TEST(MainWindowLanding, LandingADabPutsTheStrokesEditedGuidesBack) {
    LandingFixture f;
    MainWindow& window = f.window;
    window.setAsyncDabs(true);
    GroomSession& session = window.document()->session();
    beginStroke(window);
    const std::shared_ptr<const GuideHierarchy> edited = session.editedHierarchy();
    ASSERT_NE(edited, nullptr);
    ASSERT_TRUE(window.requestDab());
    window.landDabs(false);
    EXPECT_EQ(window.refreshReadings().dabsLanded, 1u);
    EXPECT_EQ(session.editedHierarchy(), edited);
    EXPECT_FALSE(session.editedHierarchyFinal());
    endStroke(window);
}

TEST(MainWindowLanding, TheNodeOfATypeIsTheLastInNodeOrder) {
    LandingFixture f;
    EXPECT_EQ(lastNodeOfType(f.window.document(), "HairColor"), "color");
    ASSERT_EQ(f.window.document()->addNode("HairColor", 0, 0, nullptr, "tint"), "");
    EXPECT_EQ(lastNodeOfType(f.window.document(), "HairColor"), "tint");
    EXPECT_EQ(lastNodeOfType(f.window.document(), "HairColor"), "tint");
    EXPECT_EQ(lastNodeOfType(f.window.document(), "Braid"), "");
}

TEST(MainWindowLanding, GoingToAFrameWithoutAGroomIsRefused) {
    MainWindow window;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window.setTime(12));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Velloran: No groom open to go to frame 12\n");
    EXPECT_EQ(window.lastMessage(), "No groom open to go to frame 12");
}

} // namespace
} // namespace velloran::app
