// The live benchmark on the shown window: the steps it feeds the viewport a drawn frame, what
// it leaves behind and the report it hands back once the release has been watched.
#include "../../ui/tests/qtPrinters.h"
#include "../../window/tests/windowFixtures.h"
#include "app/benchmarks/benchmarkAnswering.h"
#include "app/benchmarks/benchmarkLive.h"
#include "app/benchmarks/benchmarkWindowState.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/Timeline.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran::app {
namespace {

// The mouse events the viewport receives, with the time each came at.
class MouseRecorder : public QObject {
public:
    struct Event {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        QPointF position;
        qint64 ms;
    };

    // The clock runs from construction. run() reads the same clock for the report's arrival, which
    // makes the two times comparable.
    MouseRecorder() { clock.start(); }

    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
            type == QEvent::MouseButtonRelease) {
            // The cast is valid because the type was checked first: these three types are
            // delivered as QMouseEvent.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            events.push_back(
                {type, mouse->button(), mouse->buttons(), mouse->position(), clock.elapsed()});
        }
        // False lets the event go on to the viewport, so recording does not change what the
        // benchmark does.
        return false;
    }

    QElapsedTimer clock;
    std::vector<Event> events;
};

// The noise groom with no guides at all.
std::unique_ptr<GroomDocument> guidelessGroom() {
    // Built from the noise groom's file with the hierarchy emptied, so everything but the guides
    // matches the other tests.
    GroomFile file = windowtest::noiseGroom()->currentFile();
    file.hierarchy.clear();
    return std::make_unique<GroomDocument>(std::move(file), std::string());
}

std::size_t guideCount(MainWindow& window) {
    // The session may have no active hierarchy at all, which counts as zero guides.
    const std::shared_ptr<const GuideHierarchy> guides =
        window.document()->session().activeHierarchy();
    return guides ? guides->guides.size() : 0;
}

class BenchmarkLive : public testing::Test {
protected:
    void SetUp() override { open(windowtest::noiseGroom()); }

    // Kept apart from SetUp() so that a test can open another groom in the same window, and a
    // derived fixture can start with one.
    void open(std::unique_ptr<GroomDocument> document) {
        // The line drawing: look-dev frames refine for minutes on a software device.
        window.parts().viewSettings.setLookdev(false);
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.setDocument(std::move(document));
        window.frameAll();
        // The spy is made before the update is asked for, so the frame cannot slip by unseen.
        // Waiting for it means that the benchmark starts on a viewport that has already drawn.
        QSignalSpy frames(window.views().viewport, &Viewport::frameDrawn);
        window.views().viewport->update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 1; }, 20000));
    }

    // Runs the benchmark to its report; afterwards waits a little longer so that a second
    // report would be seen.
    QString run(int rounds, const char* mode) {
        // The report arrives through the callback after benchmarkLive() has returned, so the event
        // loop has to run until then; qWaitFor() does that.
        benchmarkLive(window, rounds, QString::fromLatin1(mode), [this](const QString& text) {
            ++reports;
            report = text;
            reportMs = recorder.clock.elapsed();
        });
        EXPECT_TRUE(QTest::qWaitFor([this] { return reports > 0; }, 120000)) << "no report";
        QTest::qWait(100);
        EXPECT_EQ(reports, 1) << "one report a run";
        // Puts the measured line into the test's result file, where it can be read even when the
        // test passes.
        RecordProperty("report", report.toStdString());
        return report;
    }

    MainWindow window;
    MouseRecorder recorder;
    int reports = 0;
    QString report;
    qint64 reportMs = 0;
};

// Ten warm-up steps and one measured step, each turning the camera by one degree.
TEST_F(BenchmarkLive, OneRoundMeasuresOneFrameAfterElevenSteps) {
    const float yawBefore = window.views().viewport->camera().yaw;
    const QString text = run(1, "orbit");

    // Eleven steps of one degree each, and nothing more once the run is over.
    const auto turned = [&] {
        // Folds the difference into -180 to 180, so a yaw that wraps still counts right: from 355
        // to 6 is -349, which becomes 11.
        return std::remainder(double(window.views().viewport->camera().yaw) - yawBefore, 360.0);
    };
    EXPECT_NEAR(turned(), 11.0, 1e-3);
    // Steps are driven by drawn frames, so a further frame is forced here to show that the
    // finished run no longer reacts to one.
    QSignalSpy frames(window.views().viewport, &Viewport::frameDrawn);
    window.views().viewport->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 1; }, 20000));
    QTest::qWait(50);
    EXPECT_NEAR(turned(), 11.0, 1e-3) << "a frame after the run still stepped";

    // One measured frame: every per-frame summary shows one value three times.
    const QString one = QStringLiteral("mean ([0-9.]+) ms, median \\%1, p95 \\%1");
    // Groups 1 and 2 are the width and height, so the summaries are numbered from 3 on. Each
    // number fills both the capture and its back-references, which makes median and p95 repeat the
    // mean. Input handling is matched loosely, as it covers eleven steps and its three figures may
    // differ.
    const QString pattern =
        QStringLiteral("^orbit 1 frames at ([0-9]+)x([0-9]+) \\(OpenGL\\): between frames ") +
        one.arg(3) +
        QStringLiteral("; input handling mean [0-9.]+ ms, median [0-9.]+, p95 "
                       "[0-9.]+; render\\(\\) CPU ") +
        one.arg(4) +
        QStringLiteral("; slowest: frame 0: [0-9.]+ ms \\(handler [0-9.]+, render [0-9.]+, the "
                       "rest -?[0-9.]+\\); evaluate ") +
        one.arg(5) + QStringLiteral("; dab ") + one.arg(6) + QStringLiteral("; GPU ") + one.arg(7) +
        QStringLiteral("; 1500 strands shown, the GPU preview ran in [01] frames; release "
                       "[0-9.]+ ms; after the release: (no commit off the UI thread|the commit "
                       "landed [0-9.]+ ms after it started, [0-9.]+ ms after the release, and "
                       "(was drawn [0-9.]+ ms after the release|was not drawn in the watch)), "
                       "the longest UI stall [0-9.]+ ms$");
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    // The report gives the size in device pixels while the widget's is in logical ones: at a scale
    // of 2, a width of 800 is reported as 1600.
    const double scale = window.devicePixelRatioF();
    EXPECT_EQ(match.captured(1).toDouble(), window.views().viewport->width() * scale);
    EXPECT_EQ(match.captured(2).toDouble(), window.views().viewport->height() * scale);
    EXPECT_FALSE(text.contains(u"dabs off the UI thread")) << "no hair updates in an orbit";
}

TEST_F(BenchmarkLive, HoverMovesThePointerWithoutButtons) {
    window.views().viewport->installEventFilter(&recorder);
    run(3, "hover");
    window.views().viewport->removeEventFilter(&recorder);
    // The run leaves the viewport in brush mode, where a moving pointer without buttons is a
    // hover.
    EXPECT_EQ(window.views().viewport->toolMode(), Viewport::ToolMode::Brush);
    // Ten warm-up steps and three measured ones.
    ASSERT_EQ(recorder.events.size(), 13u) << "a move for each of the 13 steps";
    for (const MouseRecorder::Event& event : recorder.events) {
        EXPECT_EQ(event.type, QEvent::MouseMove);
        EXPECT_EQ(event.buttons, Qt::NoButton);
    }
    EXPECT_NE(recorder.events[0].position, recorder.events[1].position) << "the cursor walks";
    EXPECT_EQ(window.document()->undoSteps().size(), 0u) << "hovering edits nothing";
}

TEST_F(BenchmarkLive, AStrokePressesMovesHeldAndReleasesBeforeTheWatchedEnd) {
    window.views().viewport->installEventFilter(&recorder);
    const QString text = run(3, "stroke");
    window.views().viewport->removeEventFilter(&recorder);
    // The press takes the place of the first of the 13 steps' moves, and the release comes after
    // the last step: 1 + 12 + 1.
    ASSERT_EQ(recorder.events.size(), 14u) << "a press, 12 moves and the release";
    EXPECT_EQ(recorder.events.front().type, QEvent::MouseButtonPress);
    EXPECT_EQ(recorder.events.front().button, Qt::LeftButton);
    // Leaves out the first and last event, the press and the release, which are checked on their
    // own.
    for (std::size_t i = 1; i + 1 < recorder.events.size(); ++i) {
        EXPECT_EQ(recorder.events[i].type, QEvent::MouseMove) << i;
        EXPECT_EQ(recorder.events[i].buttons, Qt::LeftButton) << i;
    }
    const MouseRecorder::Event& release = recorder.events.back();
    EXPECT_EQ(release.type, QEvent::MouseButtonRelease);
    EXPECT_EQ(release.button, Qt::LeftButton);
    // In Qt, a release reports the buttons still held, so the released one shows in button() and
    // not in buttons().
    EXPECT_EQ(release.buttons, Qt::NoButton);
    // Both times come from the recorder's clock. The wait gives a commit started by the release
    // time to land and be drawn before the report is made.
    EXPECT_GE(reportMs - release.ms, 500) << "the release is watched for at least 500 ms";
    EXPECT_TRUE(text.startsWith(u"stroke 3 frames at ")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"; after the release: ")) << text.toStdString();
}

// The window at a stroke's press: whether the edit's groom had landed, whether a job still ran
// and the strands shown.
class PressWatch : public QObject {
public:
    // Takes the number of commits landed so far, so that a later one can be told from those
    // before.
    PressWatch(MainWindow& window, uint64_t landedBefore)
        : window_(window), landedBefore_(landedBefore) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Looks at the first press alone. An event filter runs before the viewport handles the
        // event, so the readings show the window before the stroke has changed anything.
        if (event->type() == QEvent::MouseButtonPress && !pressed) {
            pressed = true;
            // The count only has to pass the old one: any commit landed since then is taken as the
            // edit's.
            landed = window_.refreshReadings().commitsLanded > landedBefore_;
            jobRunning = window_.lender().commitRunner().currentJob() != nullptr;
            strands = window_.document()->session().lastResult().strands->strandCount();
        }
        return false;
    }
    bool pressed = false;
    bool landed = false;
    bool jobRunning = false;
    std::size_t strands = 0;

private:
    MainWindow& window_;
    uint64_t landedBefore_;
};

// As a run's --set does: the benchmark starts while the edit's evaluation is in flight. The
// press waits for that groom, and for the stroke preview's warm-up that choosing the brush
// began, to land, and the line counts the groom it measured.
TEST_F(BenchmarkLive, AStrokeRunPressesOnTheGroomItsEditsAskedFor) {
    // With commits on the UI thread the edit would be finished when setParam() returns, and there
    // would be nothing for the benchmark to wait for.
    window.setAsyncCommits(true);
    window.setAsyncDabs(true);
    ASSERT_TRUE(window.parts().graphCommands.setParam(QStringLiteral("scatter.gridRows=40")));
    ASSERT_TRUE(commitInFlight(window.lender()))
        << "the edit would land before the benchmark starts";
    // The count is read while the edit is still in flight, so its landing is sure to raise it.
    PressWatch press(window, window.refreshReadings().commitsLanded);
    window.views().viewport->installEventFilter(&press);
    const QString text = run(1, "stroke");
    window.views().viewport->removeEventFilter(&press);
    ASSERT_TRUE(press.pressed);
    EXPECT_TRUE(press.landed) << "the press came before the edit's groom landed";
    EXPECT_FALSE(press.jobRunning) << "the press came while a job ran";
    // The groom had 1500 strands before the edit, so 2000 shows that the press met the edited one.
    EXPECT_EQ(press.strands, 2000u);
    // The stroke's preview thins the groom the line names.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("; [0-9]+ of 2000 strands shown"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"the first hair update drawn ")) << text.toStdString();
}

TEST_F(BenchmarkLive, AParamRunLeavesOneUndoStepFromTheValueBefore) {
    // Kept as JSON and compared whole after the undo, so that a change of type would show as well
    // as one of value.
    const nlohmann::json before = window.document()->paramValue("noise", "amplitude");
    const QString text = run(2, "param");
    EXPECT_TRUE(text.startsWith(u"param 2 frames at ")) << text.toStdString();
    // 12 steps: the last value is step 12's.
    EXPECT_NEAR(window.document()->paramValue("noise", "amplitude").get<double>(), 0.224, 1e-12);
    // The twelve values set during the run collapse into one step, as a slider drag does.
    ASSERT_EQ(window.document()->undoSteps().size(), 1u);
    window.undo();
    EXPECT_EQ(window.document()->paramValue("noise", "amplitude"), before);
}

// Unlike "param", this mode commits each step's value by itself. Eleven steps end at 0.2 + 11 *
// 0.002 = 0.222 and leave eleven undo steps instead of one.
TEST_F(BenchmarkLive, ParamCommitsSetEachValueThroughTheParameterHook) {
    run(1, "param-commit");
    EXPECT_NEAR(window.document()->paramValue("noise", "amplitude").get<double>(), 0.222, 1e-12);
    EXPECT_EQ(window.document()->undoSteps().size(), 11u) << "a committed value a step";
}

// Played from the frame shown to the last asked for, which lands before the line.
TEST_F(BenchmarkLive, APlayRunPlaysTheFramesAskedForAndStops) {
    // SetUp() has opened the still noise groom; playing needs one with frames, which also brings
    // up the timeline checked below.
    open(windowtest::animatedGroom());
    window.setAsyncCommits(true);
    Timeline* timeline = window.views().overlay->timeline();
    ASSERT_FALSE(timeline->isHidden());
    // Playing starts at the frame shown, whatever it is, so the end is checked relative to it.
    const double first = timeline->frame();
    const QString text = run(6, "play");
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
        "^play 6 frames in [0-9.]+ s: [0-9]+ shown, [0-9]+ dropped; the window's thread answered "
        "within [0-9.]+ ms at the 95th percentile, [0-9.]+ ms at most; 1500 strands$"))))
        << text.toStdString();
    EXPECT_FALSE(timeline->isPlaying());
    // Played by the clock, a late turn can pass the last frame asked for.
    EXPECT_GE(timeline->frame(), first + 5);
    // The timeline may run ahead of the groom while evaluation is off the UI thread; at the report
    // the two must have met.
    EXPECT_EQ(window.document()->currentFrame(), timeline->frame()) << "the last frame landed";
    EXPECT_TRUE(backgroundWorkLanded(window.lender()));
}

// The answering run's phases cut short.
AnsweringPhases quickPhases() {
    // Fields not set here keep their defaults. With 300 ms of dragging and a step every 100 ms,
    // there is time for a few drag events.
    AnsweringPhases quick;
    quick.refiningMs = 300;
    quick.dragMs = 300;
    quick.dragStepMs = 100;
    quick.orbitMs = 300;
    quick.idleMs = 100;
    return quick;
}

TEST_F(BenchmarkLive, TheAnsweringLineCountsTheGroomItsEditsAskedFor) {
    const auto shown = [this] { return window.document()->session().lastResult().strands; };
    // Makes sure of the old count first; otherwise finding 2000 later would not prove that the
    // edit was waited for.
    ASSERT_EQ(shown()->strandCount(), 1500u);
    // As a run's --set does: the benchmark starts while the edit's evaluation is in flight.
    window.setAsyncCommits(true);
    ASSERT_TRUE(window.parts().graphCommands.setParam(QStringLiteral("scatter.gridRows=40")));
    EXPECT_TRUE(commitInFlight(window.lender()))
        << "the edit would land before the benchmark starts";
    // Started directly, as run() is for the live benchmark; the same members receive the report.
    benchmarkAnswering(window, quickPhases(), [this](const QString& text) {
        ++reports;
        report = text;
    });
    ASSERT_TRUE(QTest::qWaitFor([this] { return reports > 0; }, 60000)) << "no report";
    ASSERT_EQ(shown()->strandCount(), 2000u);
    // The pattern has no room for "shown of", so it matches when the strands shown are all those
    // evaluated.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^benchmark answering \\(lines, [0-9]+x[0-9]+, "
                                          "([0-9]+) strands\\): "))
            .match(report);
    ASSERT_TRUE(match.hasMatch()) << report.toStdString();
    // An answer of 1500 would mean that the count was taken before the edit's groom landed.
    EXPECT_EQ(match.captured(1).toULongLong(), 2000u) << report.toStdString();
}

// Holds the thread in the first paint it sees, as a first start's shader compiles do.
class SlowFirstPaint : public QObject {
public:
    // Long enough to stand out from the other stalls of a short run, so the two figures can be
    // told apart by this bound.
    static constexpr int holdMs = 1000;
    bool eventFilter(QObject*, QEvent* event) override {
        // Later paints pass at once; holding them too would add stalls that the test expects not
        // to find.
        if (event->type() == QEvent::Paint && !held) {
            held = true;
            // Sleeping in the filter blocks the UI thread itself, so timers and input wait just as
            // they would behind a slow paint.
            QThread::msleep(holdMs);
        }
        return false;
    }
    bool held = false;
};

// Until the window is first on screen no input can wait for it: its first paint is told apart
// from the stalls after it.
TEST(BenchmarkAnswering, TellsTheWindowsFirstPaintApartFromTheStallsAfterIt) {
    // Not the fixture, whose window is already on screen and painted before a test begins.
    MainWindow window;
    window.parts().viewSettings.setLookdev(false);
    window.resize(900, 700);
    window.setDocument(windowtest::noiseGroom());
    SlowFirstPaint slow;
    window.views().viewport->installEventFilter(&slow);
    QString report;
    // Started before show(), so that the first paint falls within the run and can be timed.
    benchmarkAnswering(window, quickPhases(), [&](const QString& text) { report = text; });
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !report.isEmpty(); }, 60000)) << "no report";
    EXPECT_TRUE(slow.held);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("; the window's first paint ([0-9.]+) ms, then the "
                                          "longest UI stall ([0-9.]+) ms "))
            .match(report);
    ASSERT_TRUE(match.hasMatch()) << report.toStdString();
    // The hold must be booked under the first paint and be missing from the stalls after it.
    // Either check alone would still pass if the same second were counted in both places.
    EXPECT_GE(match.captured(1).toDouble(), SlowFirstPaint::holdMs) << report.toStdString();
    EXPECT_LT(match.captured(2).toDouble(), SlowFirstPaint::holdMs) << report.toStdString();
}

class BenchmarkLiveWithoutGuides : public BenchmarkLive {
protected:
    // Replaces the base SetUp() instead of calling it, so the window never holds a groom with
    // guides.
    void SetUp() override { open(guidelessGroom()); }
};

TEST_F(BenchmarkLiveWithoutGuides, AStrokeRunPlacesGuidesFirstAndSaysHowMany) {
    ASSERT_EQ(guideCount(window), 0u);
    // The guides are placed, and reported on standard error, before benchmarkLive() returns, so
    // the capture can end right after the call.
    testing::internal::CaptureStderr();
    benchmarkLive(window, 1, QStringLiteral("stroke"), [this](const QString& text) {
        ++reports;
        report = text;
    });
    const std::string placedReport = testing::internal::GetCapturedStderr();
    // Counted before the stroke runs and used in the expected message, so the test does not depend
    // on how many guides are placed.
    const std::size_t placed = guideCount(window);
    EXPECT_GT(placed, 0u);
    EXPECT_NE(
        placedReport.find(QStringLiteral("Velloran: Placed %1 guides for the stroke benchmark\n")
                              .arg(placed)
                              .toStdString()),
        std::string::npos)
        << placedReport;
    // The brush is set up by the time the call returns; the stroke itself follows with the frames
    // drawn later.
    EXPECT_EQ(window.brushSession().tool.settings.toolName(), "comb") << "the stroke combs";
    EXPECT_FLOAT_EQ(window.brushSession().tool.settings.radius, 120.0f);
    // The callback writes to this fixture's members, so the test waits for the report before it
    // ends.
    ASSERT_TRUE(QTest::qWaitFor([this] { return reports > 0; }, 120000)) << "no report";
    EXPECT_TRUE(report.startsWith(u"stroke 1 frames at ")) << report.toStdString();
}

} // namespace
} // namespace velloran::app
