/*
 * Drives the window with scripted input and reports how quickly it answers. In most modes
 * benchmarkLive lets each drawn frame trigger the next step, then sends the release and polls
 * until the commit's picture is on show. The "answer" mode instead runs a phase machine on a 1 ms
 * timer, from the first sample through refining, a slider drag and an orbit to convergence and
 * idling. Both return long before the run ends, so their state lives in shared pointers captured
 * by the handlers, and the report text reaches the caller through done. Context objects own the
 * connections, and deleting one cuts its handlers off. The handlers run on the user-interface
 * thread while InputProbe posts from a thread of its own, which is what makes a stall measurable.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/document/previewThinning.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/Viewport.h"
#include "app/window/BenchmarkReports.h"
#include "app/window/LiveBenchmarkProgress.h"
#include "graph/GraphDocument.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

// The time after the release, watched by a frame handler and a 1 ms timer: a gap between the
// two is a stall of the user-interface thread.
struct LiveReleaseWatch {
    // Both clocks start on construction, so the object has to be created at the moment the watch
    // is meant to begin.
    LiveReleaseWatch() {
        sinceRelease.start();
        sinceLastEvent.start();
    }
    QElapsedTimer sinceRelease;
    QElapsedTimer sinceLastEvent;
    int64_t longestGap = 0;        // ns
    bool drawnAfterCommit = false; // a frame ended after the stroke's commit landed
    // From the release, ms: when the commit's landing was seen and its first frame ended.
    double landedMs = 0.0;
    double drawnMs = 0.0;
    // Measures the time since the previous note and restarts that clock. With a 1 ms timer calling
    // it, a handler that holds the thread for 40 ms makes the next call see a gap of about 40 ms.
    void note() {
        longestGap = std::max(longestGap, int64_t(sinceLastEvent.nsecsElapsed()));
        sinceLastEvent.start();
    }
};

// The top centre of the scalp's box (of the scene's without scalp points); none when empty.
std::optional<Vec3f> liveAimPoint(const GroomDocument& document) {
    SceneBounds box;
    const std::shared_ptr<const ScalpMesh>& scalp = document.scene->file().scalp;
    if (!scalp)
        return std::nullopt;
    // A scalp without points gives no box of its own, and front() on an empty vector would be
    // undefined, so the scene's bounds stand in.
    if (scalp->points().empty()) {
        box = document.sceneBounds();
    } else {
        // Seeding both corners with a real point keeps the origin out of the box when the scalp
        // lies away from it.
        box.min = box.max = scalp->points().front();
        for (const Vec3f& point : scalp->points()) {
            box.min = Vec3f{std::min(box.min.x, point.x), std::min(box.min.y, point.y),
                            std::min(box.min.z, point.z)};
            box.max = Vec3f{std::max(box.max.x, point.x), std::max(box.max.y, point.y),
                            std::max(box.max.z, point.z)};
        }
        box.valid = true;
    }
    if (!box.valid)
        return std::nullopt;
    // Centred in x and z but at the greatest y: a box from (-10, 0, -8) to (10, 24, 12) gives (0,
    // 24, 2).
    return Vec3f{(box.min.x + box.max.x) / 2, box.max.y, (box.min.z + box.max.z) / 2};
}

// A synthetic pointer move that knows when it was posted.
class ProbeMove : public QMouseEvent {
public:
    // The stamp is taken where the event is constructed, on the posting thread, so the time in the
    // queue counts as waiting. The positions and buttons stay empty because only the stamp is
    // read.
    explicit ProbeMove(const QPointingDevice* device)
        : QMouseEvent(QEvent::MouseMove, QPointF(), QPointF(), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier, device),
          posted(std::chrono::steady_clock::now()) {}
    std::chrono::steady_clock::time_point posted;
};

// Posts a ProbeMove to itself every probeIntervalMs from a thread of its own, as input comes
// whatever the user-interface thread is doing, and books how long each waited for that thread.
class InputProbe : public QObject {
public:
    // About 50 moves a second. The interval also bounds how finely a stall is sampled: a 100 ms
    // stall delays around five moves, by roughly 100, 80, 60, 40 and 20 ms.
    static constexpr int probeIntervalMs = 20;

    explicit InputProbe(QObject* parent) : QObject(parent) {
        // Looked up here, on the constructing thread, so that the posting thread only carries the
        // pointer along.
        const QPointingDevice* device = QPointingDevice::primaryPointingDevice();
        poster_ = std::thread([this, device] {
            while (running_) {
                // postEvent may be called from another thread and takes ownership of the event,
                // which is then delivered on the thread this object lives in.
                QCoreApplication::postEvent(this, new ProbeMove(device));
                std::this_thread::sleep_for(std::chrono::milliseconds(probeIntervalMs));
            }
        });
    }
    ~InputProbe() override {
        // The flag must be cleared before the join, or the loop would never end. The join can take
        // up to one interval while the thread finishes its sleep, and destroying a thread that was
        // not joined would terminate the program.
        running_ = false;
        poster_.join();
    }
    // Books the waits of the moves posted from now on into `waits`; null books none.
    void bookInto(std::vector<double>* waits) {
        // The vector is borrowed and must outlive the booking. Call this on the thread that
        // delivers the events, since event() reads both fields without a lock.
        sink_ = waits;
        since_ = std::chrono::steady_clock::now();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::MouseMove)
            return QObject::event(event);
        // The cast relies on the posting loop being the one source of mouse moves sent to this
        // object; a plain QMouseEvent would be misread here.
        const auto posted = static_cast<ProbeMove*>(event)->posted;
        // Moves posted before the last bookInto are dropped, so a wait that began in one phase is
        // not booked to the next.
        if (sink_ && posted >= since_) {
            const auto waited = std::chrono::steady_clock::now() - posted;
            sink_->push_back(std::chrono::duration<double, std::milli>(waited).count());
        }
        return true;
    }

private:
    std::vector<double>* sink_ = nullptr;
    std::chrono::steady_clock::time_point since_;
    // The one field both threads use while the probe runs, hence atomic. It is declared before the
    // thread, so it is already set when the loop first reads it.
    std::atomic<bool> running_{true};
    std::thread poster_;
};

// User plus system time over all threads of the process, so the difference between two readings
// can exceed the time passed: two threads busy for one second add about two seconds.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Strands in the session's last result; 0 without a document or without strands, so callers need
// no check of their own.
std::size_t shownStrandCount(MainWindow& window) {
    const StrandSet* hair =
        window.document() ? window.lender().session().lastResult().strands.get() : nullptr;
    return hair ? hair->strandCount() : 0;
}

// Of the groom the budget thinned for its preview; 0 when it showed every strand.
std::size_t evaluatedStrandCount(MainWindow& window) {
    // The session is reached only through an open document, and without a live graph there is
    // nothing to work the full count out from.
    const GroomSession* session = window.document() ? &window.lender().session() : nullptr;
    if (!session || !session->liveGraph())
        return 0;
    return previewThinning(session->liveGraph()->graph, shownStrandCount(window)).fullStrands;
}

// The answering benchmark's phases, in order.
enum class AnswerPhase { FirstSample, Refining, Drag, Orbit, Converging, Idle };

// What the answering run carries from tick to tick. The handlers share one instance, so the
// vectors in run stay valid while the probe books into them.
struct AnsweringState {
    AnsweringPhases phases;
    AnswerPhase phase = AnswerPhase::FirstSample;
    QElapsedTimer sinceStart;
    QElapsedTimer inPhase;
    AnsweringBenchmark run;
    LiveReleaseWatch stalls;
    // The longest gap within the Refining phase alone, while stalls covers every phase from the
    // first exposure until Idle.
    int64_t refiningGap = 0;   // ns
    bool shown = false;        // the window has been on screen
    int64_t firstPaintGap = 0; // ns, the longest gap until shown
    // Counts the steps made and also sets when the next one is due.
    int dragSteps = 0;
    bool dragging = true;
    QPointF orbitCursor;
    nlohmann::json savedValue;
    double idleCpuStart = 0.0;
};

// A mouse event sent to the viewport as the window system would deliver it.
void sendViewportMouse(Viewport& viewport, QEvent::Type type, QPointF position,
                       Qt::MouseButton button, Qt::MouseButtons buttons) {
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack.
    QMouseEvent event(type, position, viewport.mapToGlobal(position), button, buttons,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(&viewport, &event);
}

// A right-button drag's event, as a user's orbit sends it.
void sendOrbitEvent(Viewport& viewport, QEvent::Type type, QPointF at) {
    // Qt reports the buttons held after the event and, separately, the one that caused it: a press
    // has right and right, a move has none as cause with right held, a release has right as cause
    // with none held.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton;
    sendViewportMouse(viewport, type, at,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton, held);
}

// Returns at once; runs the phases on timers and calls `done` once with the line.
void benchmarkAnswering(MainWindow& window, const AnsweringPhases& phases,
                        const std::function<void(const QString&)>& done) {
    const auto state = std::make_shared<AnsweringState>();
    state->phases = phases;
    state->sinceStart.start();
    state->inPhase.start();
    state->run.lookdev = window.viewport()->renderer().lookdevEnabled();
    // In device pixels, cut to whole ones: a viewport 801 wide at a ratio of 1.25 gives 1001.
    state->run.width = int(window.viewport()->width() * window.devicePixelRatioF());
    state->run.height = int(window.viewport()->height() * window.devicePixelRatioF());

    // Parent of the probe and the tick and receiver of the connections, so deleting it ends the
    // whole run, the probe's thread included.
    auto* context = new QObject(&window);
    auto* probe = new InputProbe(context);
    auto* tick = new QTimer(context);
    tick->setInterval(1);
    // Changing phase restarts the phase clock, so each limit in the tick handler counts from the
    // entry to its own phase.
    const auto enter = [state](AnswerPhase phase) {
        state->phase = phase;
        state->inPhase.start();
    };
    // Each frame drawn during the orbit asks for the next move, so the orbit runs as fast as
    // frames come and orbitFrames over orbitSeconds gives the rate.
    QObject::connect(window.viewport(), &Viewport::frameDrawn, context, [&window, state] {
        if (state->phase != AnswerPhase::Orbit)
            return;
        ++state->run.orbitFrames;
        // Posted rather than sent from inside the frame's signal. The phase is checked again
        // because the tick may have ended the orbit before this runs, and a move must not follow
        // the release.
        QTimer::singleShot(0, &window, [&window, state] {
            if (state->phase != AnswerPhase::Orbit)
                return;
            state->orbitCursor.rx() -= 3.0;
            sendOrbitEvent(*window.viewport(), QEvent::MouseMove, state->orbitCursor);
        });
    });
    QObject::connect(
        tick, &QTimer::timeout, context, [&window, state, probe, tick, context, enter, done] {
            const LookdevRenderer& lookdev = window.viewport()->renderer().lookdev();
            // Read once before the switch, so the value still belongs to the phase being left when
            // a case calls enter.
            const int64_t elapsed = state->inPhase.elapsed();
            // Until the window is first on screen no input can wait for it: its first paint,
            // which on a first start compiles the composition's shaders, is the start's own.
            if (!state->shown) {
                state->firstPaintGap = std::max(
                    state->firstPaintGap, int64_t(state->stalls.sinceLastEvent.nsecsElapsed()));
                state->stalls.sinceLastEvent.start();
                // The handle is null until the window has a native one, and exposed only once it
                // is on screen.
                const QWindow* handle = window.windowHandle();
                state->shown = handle && handle->isExposed();
            } else if (state->phase != AnswerPhase::Idle) {
                // Taken before note(), which restarts the clock it is read from.
                const int64_t gap = state->stalls.sinceLastEvent.nsecsElapsed();
                state->stalls.note();
                if (state->phase == AnswerPhase::Refining)
                    state->refiningGap = std::max(state->refiningGap, gap);
            }
            switch (state->phase) {
            case AnswerPhase::FirstSample:
                // The groom the run's edits asked for: a sample of the one before is not its own.
                if ((!window.commitInFlight() &&
                     (lookdev.sampleIndex() >= 1 || !state->run.lookdev)) ||
                    elapsed > state->phases.firstSampleWaitMs) {
                    // Also reached when the wait runs out, in which case the figure is the time
                    // given up at rather than that of a first sample.
                    state->run.firstFrameSeconds = double(state->sinceStart.elapsed()) / 1000.0;
                    probe->bookInto(&state->run.refiningLatencyMs);
                    enter(AnswerPhase::Refining);
                }
                break;
            case AnswerPhase::Refining:
                if (elapsed > state->phases.refiningMs) {
                    probe->bookInto(&state->run.dragLatencyMs);
                    // Kept so that the value can be put back after the drag; it stays null without
                    // a document, and then nothing is restored.
                    if (window.document())
                        state->savedValue = window.document()->paramValue("noise", "amplitude");
                    enter(AnswerPhase::Drag);
                    // As a node's slider drags: the viewport paused until the release.
                    window.setViewportPaused(true);
                }
                break;
            case AnswerPhase::Drag:
                if (window.document() &&
                    elapsed >= int64_t(state->dragSteps) * state->phases.dragStepMs &&
                    elapsed <= state->phases.dragMs) {
                    // Step k falls due at k times dragStepMs, counted from 0: at 30 ms the steps
                    // are due at 0, 30 and 60. After a stall the overdue steps follow one per tick
                    // until the count has caught up.
                    ++state->dragSteps;
                    // setParam answers with an error text, and only an empty one, meaning the
                    // value was taken, is followed by graphChanged.
                    if (window.document()
                            ->setParam("noise", "amplitude",
                                       nlohmann::json(liveParamValue(state->dragSteps)), false)
                            .empty())
                        window.graphChanged();
                }
                // The flag lets the pause be lifted once, though this phase goes on ticking while
                // it waits for the commit.
                if (elapsed > state->phases.dragMs && state->dragging) {
                    state->dragging = false;
                    window.setViewportPaused(false);
                }
                // The extra 500 ms and the wait for the commit keep the work that follows the
                // release within the drag's booked latencies.
                if (elapsed > state->phases.dragMs + 500 && !window.commitInFlight()) {
                    // Booking stops before the old value is restored, so the evaluation that
                    // restoring causes is not counted as the drag's.
                    probe->bookInto(nullptr);
                    if (window.document() && !state->savedValue.is_null() &&
                        window.document()
                            ->setParam("noise", "amplitude", state->savedValue, false)
                            .empty())
                        window.graphChanged();
                    // The phase is entered before the press is sent, so that a frame drawn in
                    // answer to it already drives the next move.
                    enter(AnswerPhase::Orbit);
                    Viewport& viewport = *window.viewport();
                    // Starting at three quarters of the width leaves room to move left: in a
                    // viewport 1200 wide the cursor starts at 900 and needs 300 moves of 3 pixels
                    // to reach the edge.
                    state->orbitCursor = QPointF(viewport.width() * 0.75, viewport.height() * 0.5);
                    sendOrbitEvent(viewport, QEvent::MouseButtonPress, state->orbitCursor);
                    state->orbitCursor.rx() -= 3.0;
                    sendOrbitEvent(viewport, QEvent::MouseMove, state->orbitCursor);
                }
                break;
            case AnswerPhase::Orbit:
                if (elapsed > state->phases.orbitMs) {
                    state->run.orbitSeconds = double(elapsed) / 1000.0;
                    // Leaving the phase before sending the release makes any move still queued
                    // return without sending.
                    enter(AnswerPhase::Converging);
                    sendOrbitEvent(*window.viewport(), QEvent::MouseButtonRelease,
                                   state->orbitCursor);
                }
                break;
            case AnswerPhase::Converging: {
                // A reduced or stood-in frame is still to be drawn whole, and the last sample
                // still to be shown.
                const bool settled = !lookdev.isRefining() && !lookdev.reducedFrame() &&
                                     !window.viewport()->frameDue();
                // Without lookdev there is nothing to converge, and a picture that never settles
                // ends at the wait's limit. The run records settled itself, so running out of time
                // is not reported as converged.
                if (settled || !state->run.lookdev || elapsed > state->phases.convergingWaitMs) {
                    state->run.converged = settled;
                    state->run.convergedAfterSeconds = double(elapsed) / 1000.0;
                    state->run.firstPaintMs = double(state->firstPaintGap) / 1e6;
                    state->run.longestStallMs = double(state->stalls.longestGap) / 1e6;
                    state->run.refiningStallMs = double(state->refiningGap) / 1e6;
                    state->run.strands = shownStrandCount(window);
                    state->run.evaluatedStrands = evaluatedStrandCount(window);
                    state->idleCpuStart = processCpuSeconds();
                    enter(AnswerPhase::Idle);
                    // Nothing of the benchmark's own runs while idle but the one timer at its end.
                    tick->stop();
                    QTimer::singleShot(int(state->phases.idleMs), context, [state, context, done] {
                        state->run.idleSeconds = double(state->inPhase.elapsed()) / 1000.0;
                        state->run.idleCpuSeconds = processCpuSeconds() - state->idleCpuStart;
                        // The deletion is deferred to the event loop, so the context outlives this
                        // handler and the call to done below.
                        context->deleteLater();
                        done(answeringBenchmarkLine(state->run));
                    });
                }
                break;
            }
            case AnswerPhase::Idle:
                break;
            }
        });
    tick->start();
}

} // namespace

// The app:: qualifier is needed: inside the member, the plain name would find the member itself
// and not the free function.
void MainWindow::benchmarkAnswering(const AnsweringPhases& phases,
                                    const std::function<void(const QString&)>& done) {
    app::benchmarkAnswering(*this, phases, done);
}

// Unlike commitInFlight, this also waits for a preview job, the dab runner and a load. A job that
// has finished but has not been landed still counts as work.
bool MainWindow::backgroundWorkLanded() const {
    return lender_.sessionFree() && !lender_.loading() && !lender_.commitRunner().currentJob() &&
           !lender_.dabRunner().currentJob();
}

// True until the job is landed, not merely until it is done, and false for a stroke preview's
// warm-up.
bool MainWindow::commitInFlight() const {
    const std::shared_ptr<DetachedEvaluation>& job = lender_.commitRunner().currentJob();
    return job && !job->preview;
}

// Sets the scene up, connects the handlers and returns. The settle timer makes the first step,
// each recorded frame posts either another step or finish, and finish starts the poll that calls
// done. A mode it does not know turns the camera.
void MainWindow::benchmarkLive(int rounds, const QString& mode,
                               const std::function<void(const QString&)>& done) {
    if (mode == QLatin1String("answer")) {
        benchmarkAnswering(AnsweringPhases{}, done);
        return;
    }
    const auto state = std::make_shared<LiveBenchmarkProgress>(liveBenchmarkProgress(rounds));
    const bool pointer = mode == QLatin1String("hover") || mode == QLatin1String("stroke");
    if (pointer)
        setToolMode(QStringLiteral("brush"));

    QPointF centre(viewport_->width() * 0.5, viewport_->height() * 0.4);
    if (document())
        if (const std::optional<Vec3f> aim = liveAimPoint(*document())) {
            QPointF pixel;
            if (projectToScreen(*aim, viewport_->size(), pixel))
                centre = pixel;
        }

    if (pointer && document()) {
        // A comb stroke needs guides to act on, so a groom without them first gets a row placed
        // across the aim point.
        const std::shared_ptr<const GuideHierarchy> guides = lender_.session().activeHierarchy();
        if (!guides || guides->guides.empty()) {
            setBrushSetting(QStringLiteral("mode=place"));
            setBrushSetting(QStringLiteral("radius=120"));
            std::vector<QPointF> line;
            // Thirteen points 30 pixels apart, from 180 left of the centre to 180 right of it.
            for (int i = -6; i <= 6; ++i)
                line.emplace_back(centre.x() + 30.0 * i, centre.y());
            applyStroke(line, viewport_->size(), false, false, false);
            const std::shared_ptr<const GuideHierarchy> placed =
                lender_.session().activeHierarchy();
            report(tr("Placed %1 guides for the stroke benchmark")
                       .arg(qulonglong(placed ? placed->guides.size() : 0)),
                   false);
        }
        // Set after the placing stroke, which needed the place mode; the measured stroke combs
        // whether or not guides had to be placed.
        setBrushSetting(QStringLiteral("mode=comb"));
        setBrushSetting(QStringLiteral("radius=120"));
        setBrushSetting(QStringLiteral("strength=1"));
    }

    const auto cursorAt = [this, centre](int n) {
        return liveCursorAt(centre, viewport_->size(), n);
    };
    const auto sendMouse = [this](QEvent::Type type, QPointF position, Qt::MouseButton button,
                                  Qt::MouseButtons buttons) {
        sendViewportMouse(*viewport_, type, position, button, buttons);
    };
    // Makes one step of the mode and returns the milliseconds its handlers held this thread;
    // evaluation done in the background is not in that figure.
    const auto step = [this, state, mode, cursorAt, sendMouse] {
        QElapsedTimer clock;
        clock.start();
        // Counts from 1, so n == 1 marks the press or the start of the drag, and the frame handler
        // can tell from 0 that no step has been made.
        const int n = ++state->steps;
        if (mode == QLatin1String("hover")) {
            sendMouse(QEvent::MouseMove, cursorAt(n), Qt::NoButton, Qt::NoButton);
        } else if (mode == QLatin1String("stroke")) {
            if (n == 1) {
                state->measured.pressed = true;
                // dabsLanded runs on across strokes, so its value at the press is the base for
                // counting this stroke's updates.
                state->hairUpdatesAtPress = readings_.dabsLanded;
                state->sincePress.start();
                sendMouse(QEvent::MouseButtonPress, cursorAt(n), Qt::LeftButton, Qt::LeftButton);
            } else
                sendMouse(QEvent::MouseMove, cursorAt(n), Qt::NoButton, Qt::LeftButton);
        } else if (mode == QLatin1String("param")) {
            if (document()) {
                // As a node's slider drags: the viewport paused from the press to the release.
                if (n == 1) {
                    // Read before the first change, as finish needs the value from before the
                    // whole drag.
                    state->savedValue = document()->paramValue("noise", "amplitude");
                    setViewportPaused(true);
                }
                const std::string error = document()->setParam(
                    "noise", "amplitude", nlohmann::json(liveParamValue(n)), false);
                if (!error.empty())
                    report(QString::fromStdString(error), true);
                else
                    graphChanged();
            }
        } else if (mode == QLatin1String("param-commit")) {
            setParam(QStringLiteral("noise.amplitude=%1").arg(liveParamValue(n), 0, 'g', -1));
        } else {
            adjustCamera(1.0f, 0.0f, 0.0f);
        }
        return double(clock.nsecsElapsed()) / 1e6;
    };
    const auto runStep = [state, step] { state->measured.handlerMs.push_back(step()); };

    // Everything after the last measured frame: the release, the report text and the watch.
    const auto finish = [this, state, mode, done, cursorAt, sendMouse] {
        // Covers the release event or the closing of the slider drag, and is read before the
        // report's figures are gathered.
        QElapsedTimer releaseClock;
        releaseClock.start();
        if (mode == QLatin1String("stroke"))
            sendMouse(QEvent::MouseButtonRelease, cursorAt(state->steps), Qt::LeftButton,
                      Qt::NoButton);
        if (mode == QLatin1String("param") && document()) {
            setViewportPaused(false);
            // The steps in between passed as a live drag; the change is recorded once here, from
            // the value before it to the last one, and not at all when the two are equal.
            const nlohmann::json after = document()->paramValue("noise", "amplitude");
            if (!state->savedValue.is_null() && after != state->savedValue)
                if (const std::string error = document()->recordParamChange(
                        "noise", "amplitude", state->savedValue, after);
                    !error.empty())
                    report(QString::fromStdString(error), true);
            graphChanged();
        }
        LiveBenchmarkRun run;
        run.releaseMs = double(releaseClock.nsecsElapsed()) / 1e6;
        run.mode = mode;
        run.rounds = state->rounds;
        run.width = viewport_->width() * devicePixelRatioF();
        run.height = viewport_->height() * devicePixelRatioF();
        run.api = viewport_->apiName();
        run.strands = shownStrandCount(*this);
        run.evaluatedStrands = evaluatedStrandCount(*this);
        run.cpuStrokeReason = QString::fromStdString(gpuStrokeReason_);

        const auto watch = std::make_shared<LiveReleaseWatch>();
        // A commit is recognised by this counter moving: with 4 landed at the release, any other
        // value later means one has landed since.
        const uint64_t commitsAtRelease = readings_.commitsLanded;
        auto* context = new QObject(this);
        connect(viewport_, &Viewport::frameDrawn, context, [this, watch, commitsAtRelease] {
            watch->note();
            if (!watch->drawnAfterCommit && readings_.commitsLanded != commitsAtRelease) {
                watch->drawnAfterCommit = true;
                watch->drawnMs = double(watch->sinceRelease.nsecsElapsed()) / 1e6;
            }
        });
        // Ends with the watch. It is a child of the window and not of the context, so both have to
        // be deleted when the watch is over.
        auto* poll = new QTimer(this);
        poll->setInterval(1);
        connect(poll, &QTimer::timeout, poll,
                [this, state, run, watch, poll, context, commitsAtRelease, done]() mutable {
                    watch->note();
                    const int64_t sinceRelease = watch->sinceRelease.elapsed();
                    // Until the commit's picture is on show: its frame, staged buffers and a
                    // frame's steps come after the landing.
                    const GroomRenderer& renderer = viewport_->renderer();
                    const bool landed = readings_.commitsLanded != commitsAtRelease;
                    // Zero stands for not yet seen, so the first tick that finds the commit landed
                    // sets the time and later ones leave it.
                    if (landed && watch->landedMs == 0.0)
                        watch->landedMs = double(watch->sinceRelease.nsecsElapsed()) / 1e6;
                    const bool showing = commitInFlight() || (landed && !watch->drawnAfterCommit) ||
                                         renderer.stagedUploadDue() || renderer.linesSliceOpen();
                    // Watches for at least 500 ms and at most 5000: a commit drawn after 120 ms is
                    // still followed to 500, so later stalls count, and one still running at 5000
                    // is reported as it stands.
                    if (sinceRelease < 5000 && (showing || sinceRelease < 500))
                        return;
                    // Stopped before done is called, so that an event loop run by the callback
                    // cannot bring a second report.
                    poll->stop();
                    poll->deleteLater();
                    context->deleteLater();
                    // A stroke's preview shows fewer strands than the groom its commit shows.
                    if (landed)
                        run.evaluatedStrands =
                            std::max(run.evaluatedStrands, std::max(shownStrandCount(*this),
                                                                    evaluatedStrandCount(*this)));
                    ReleaseLanding landing;
                    landing.landed = landed;
                    landing.commitMs = readings_.lastCommitMs;
                    landing.landedAfterReleaseMs = watch->landedMs;
                    landing.drawn = watch->drawnAfterCommit;
                    landing.drawnAfterReleaseMs = watch->drawnMs;
                    done(liveBenchmarkReport(state->measured, run) +
                         afterReleaseText(landing, double(watch->longestGap) / 1e6));
                });
        poll->start();
    };

    // Receiver of the frame connection and parent of the settle timer; deleting it ends the
    // measured part, while finish goes on with objects of its own.
    auto* context = new QObject(this);
    connect(viewport_, &Viewport::frameDrawn, context, [this, state, context, runStep, finish] {
        // Frames before the first step are the groom's landing, not the run's.
        if (state->steps < 1)
            return;
        // A frame drawn before the context's deferred deletion has nothing left to drive.
        if (state->remaining < 1)
            return;
        // Gathers what the window last measured for the refresh, the dab and the drawing, so the
        // figures belong to the frame that has just ended.
        LiveFrameReadings readings;
        readings.renderMs = viewport_->renderCpuMs();
        readings.evaluateMs = readings_.lastRefreshMs;
        readings.dabMs = readings_.lastDabRefreshMs;
        readings.gpuMs = viewport_->renderGpuMs();
        readings.gpuPreviewDrew = viewport_->renderer().gpuPreviewRan();
        readings.hairUpdates = readings_.dabsLanded;
        readings.workerDabMs = readings_.lastDabMs;
        // True asks for another step. It is posted with a zero timer, so the step runs as an event
        // of its own and not inside the frame's signal.
        if (recordLiveFrame(*state, readings)) {
            QTimer::singleShot(0, this, runStep);
            return;
        }
        context->deleteLater();
        // Posted as each step is: the release is an input event of its own, after the frame.
        QTimer::singleShot(0, this, finish);
    });
    // The groom the command line asked for (its edits' evaluation, a load) and what the run's
    // set-up began (the brush's stroke preview warm-up) land first: the run measures that groom.
    auto* settle = new QTimer(context);
    settle->setInterval(5);
    connect(settle, &QTimer::timeout, context, [this, settle, runStep] {
        if (!backgroundWorkLanded())
            return;
        // Stopped before the first step, which would otherwise be made again at the next timeout
        // with no work pending.
        settle->stop();
        runStep();
    });
    settle->start();
}

} // namespace velloran::app
