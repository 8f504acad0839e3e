/*
 * Measures how quickly the user-interface thread answers, by walking one shared state through
 * phases from a 1 ms timer. A separate thread posts timestamped events whose waits are booked into
 * the list of the current phase, while the timer's own late ticks show how long the thread
 * stalled. The drag steps come from the timer, but the orbit feeds itself: a drawn frame triggers
 * the next mouse move. The timer stops before the idle phase, and a single shot at its end reads
 * the CPU time, schedules the helper objects for deletion and hands over the report line.
 */
#include "app/benchmarks/benchmarkAnswering.h"

#include "app/benchmarks/BenchmarkReports.h"
#include "app/benchmarks/LiveBenchmarkProgress.h"
#include "app/benchmarks/LiveReleaseWatch.h"
#include "app/benchmarks/benchmarkWindowState.h"
#include "app/benchmarks/sendViewportMouse.h"
#include "app/document/GroomDocument.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"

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
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

// A synthetic pointer move that knows when it was posted.
class ProbeMove : public QMouseEvent {
public:
    // The time is taken at construction, which happens on the posting thread, so the wait includes
    // all the time spent in the receiver's event queue.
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
    static constexpr int probeIntervalMs = 20;

    // The thread posts without waiting for delivery, so a blocked receiver piles up events: a
    // stall of 100 ms leaves about five, with waits near 100, 80, 60, 40 and 20 ms. The device is
    // looked up here, before the thread starts, and the thread only passes the pointer on. Posted
    // events belong to Qt's queue, which deletes them.
    explicit InputProbe(QObject* parent) : QObject(parent) {
        const QPointingDevice* device = QPointingDevice::primaryPointingDevice();
        poster_ = std::thread([this, device] {
            while (running_) {
                QCoreApplication::postEvent(this, new ProbeMove(device));
                std::this_thread::sleep_for(std::chrono::milliseconds(probeIntervalMs));
            }
        });
    }
    // The thread posts to this object, so it must have ended before the object goes. The join can
    // block for about one probe interval while the thread finishes its sleep.
    ~InputProbe() override {
        running_ = false;
        poster_.join();
    }
    // Books the waits of the moves posted from now on into `waits`; null books none.
    void bookInto(std::vector<double>* waits) {
        // The list must outlive the booking, as only its address is kept. No lock is needed: this
        // method and event() both run on the user-interface thread, and the posting thread touches
        // neither field.
        sink_ = waits;
        since_ = std::chrono::steady_clock::now();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::MouseMove)
            return QObject::event(event);
        const auto posted = static_cast<ProbeMove*>(event)->posted;
        // A move posted before the last bookInto() but delivered after it belongs to the previous
        // phase and is dropped.
        if (sink_ && posted >= since_) {
            const auto waited = std::chrono::steady_clock::now() - posted;
            sink_->push_back(std::chrono::duration<double, std::milli>(waited).count());
        }
        return true;
    }

private:
    std::vector<double>* sink_ = nullptr;
    std::chrono::steady_clock::time_point since_;
    std::atomic<bool> running_{true};
    std::thread poster_;
};

// User plus system time over all threads of the process. Only the difference of two calls is used,
// and with several busy threads it can exceed the time that passed.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The answering benchmark's phases, in order.
enum class AnswerPhase { FirstSample, Refining, Drag, Orbit, Converging, Idle };

// Shared by the lambdas through a shared_ptr, so it outlives the function that creates it and
// stays valid until the last lambda is gone.
struct AnsweringState {
    AnsweringPhases phases;
    AnswerPhase phase = AnswerPhase::FirstSample;
    QElapsedTimer sinceStart;
    QElapsedTimer inPhase;
    AnsweringBenchmark run;
    // Its timers start when the state is constructed, so the first gap counts from there.
    LiveReleaseWatch stalls;
    int64_t refiningGap = 0;   // ns
    bool shown = false;        // the window has been on screen
    int64_t firstPaintGap = 0; // ns, the longest gap until shown
    int dragSteps = 0;
    // True until the viewport is resumed at the drag's end, which makes that happen once.
    bool dragging = true;
    QPointF orbitCursor;
    // Null unless a document was open when the drag began; then nothing is restored.
    nlohmann::json savedValue;
    double idleCpuStart = 0.0;
};

} // namespace

void benchmarkAnswering(MainWindow& window, const AnsweringPhases& phases,
                        const std::function<void(const QString&)>& done) {
    const auto state = std::make_shared<AnsweringState>();
    state->phases = phases;
    state->sinceStart.start();
    state->inPhase.start();
    state->run.lookdev = window.views().viewport->renderer().lookdevEnabled();
    // Logical size times the pixel ratio: 800 wide at ratio 2 is reported as 1600.
    state->run.width = int(window.views().viewport->width() * window.devicePixelRatioF());
    state->run.height = int(window.views().viewport->height() * window.devicePixelRatioF());

    // Parent of the probe and the timer, and context of the connections, so deleting it ends them
    // all together. It belongs to the window and goes with it at the latest.
    auto* context = new QObject(&window);
    auto* probe = new InputProbe(context);
    auto* tick = new QTimer(context);
    tick->setInterval(1);
    // Restarts the phase clock, but a tick that has already read `elapsed` keeps the old phase's
    // value until it returns.
    const auto enter = [state](AnswerPhase phase) {
        state->phase = phase;
        state->inPhase.start();
    };
    QObject::connect(window.views().viewport, &Viewport::frameDrawn, context, [&window, state] {
        if (state->phase != AnswerPhase::Orbit)
            return;
        ++state->run.orbitFrames;
        // The next move is sent from the event loop, not from inside the frame's signal. The phase
        // is checked again because the orbit may have ended, and its button been released, in
        // between.
        QTimer::singleShot(0, &window, [&window, state] {
            if (state->phase != AnswerPhase::Orbit)
                return;
            state->orbitCursor.rx() -= 3.0;
            sendOrbitEvent(*window.views().viewport, QEvent::MouseMove, state->orbitCursor);
        });
    });
    QObject::connect(
        tick, &QTimer::timeout, context, [&window, state, probe, tick, context, enter, done] {
            const LookdevRenderer& lookdev = window.views().viewport->renderer().lookdev();
            const int64_t elapsed = state->inPhase.elapsed();
            // Until the window is first on screen no input can wait for it: its first paint,
            // which on a first start compiles the composition's shaders, is the start's own.
            if (!state->shown) {
                // The gap is booked before the window's exposure is read, so the one that ends
                // with the window on screen still counts as first paint and stays out of
                // longestGap.
                state->firstPaintGap = std::max(
                    state->firstPaintGap, int64_t(state->stalls.sinceLastEvent.nsecsElapsed()));
                state->stalls.sinceLastEvent.start();
                const QWindow* handle = window.windowHandle();
                state->shown = handle && handle->isExposed();
            } else if (state->phase != AnswerPhase::Idle) {
                // Read before note(), which restarts the timer. A stall counts for the phase in
                // which the tick after it arrives: 40 ms seen in Refining can raise both maxima,
                // in Drag only the overall one.
                const int64_t gap = state->stalls.sinceLastEvent.nsecsElapsed();
                state->stalls.note();
                if (state->phase == AnswerPhase::Refining)
                    state->refiningGap = std::max(state->refiningGap, gap);
            }
            switch (state->phase) {
            case AnswerPhase::FirstSample:
                // The groom the run's edits asked for: a sample of the one before is not its own.
                if ((!commitInFlight(window.lender()) &&
                     (lookdev.sampleIndex() >= 1 || !state->run.lookdev)) ||
                    elapsed > state->phases.firstSampleWaitMs) {
                    // Also stored when the wait ran out, and then it is the time until giving up.
                    state->run.firstFrameSeconds = double(state->sinceStart.elapsed()) / 1000.0;
                    probe->bookInto(&state->run.refiningLatencyMs);
                    enter(AnswerPhase::Refining);
                }
                break;
            case AnswerPhase::Refining:
                if (elapsed > state->phases.refiningMs) {
                    probe->bookInto(&state->run.dragLatencyMs);
                    // Read before the first drag step overwrites it.
                    if (window.document())
                        state->savedValue = window.document()->paramValue("noise", "amplitude");
                    enter(AnswerPhase::Drag);
                    // As a node's slider drags: the viewport paused until the release.
                    window.setViewportPaused(true);
                }
                break;
            case AnswerPhase::Drag:
                // Step k is due at k times dragStepMs, and a tick makes at most one. After a stall
                // the overdue steps follow on successive ticks, and those still left after dragMs
                // are dropped. The counter is raised first, so the first value is
                // liveParamValue(1), 0.202.
                if (window.document() &&
                    elapsed >= int64_t(state->dragSteps) * state->phases.dragStepMs &&
                    elapsed <= state->phases.dragMs) {
                    ++state->dragSteps;
                    if (window.document()
                            ->setParam("noise", "amplitude",
                                       nlohmann::json(liveParamValue(state->dragSteps)), false)
                            .empty())
                        window.graphChanged();
                }
                if (elapsed > state->phases.dragMs && state->dragging) {
                    state->dragging = false;
                    window.setViewportPaused(false);
                }
                // Waits are still booked during this extra half second and until the commit has
                // landed, so the work after the release counts as part of the drag.
                if (elapsed > state->phases.dragMs + 500 && !commitInFlight(window.lender())) {
                    // Booking stops before the old value is restored, which keeps the waits of
                    // that evaluation out of the drag's list.
                    probe->bookInto(nullptr);
                    if (window.document() && !state->savedValue.is_null() &&
                        window.document()
                            ->setParam("noise", "amplitude", state->savedValue, false)
                            .empty())
                        window.graphChanged();
                    // Entered before the press and the first move, since the frame handler ignores
                    // frames of other phases and the chain of moves would not start. In an 800 x
                    // 600 view the press is at (600, 300) and the first move goes to 597.
                    enter(AnswerPhase::Orbit);
                    Viewport& viewport = *window.views().viewport;
                    state->orbitCursor = QPointF(viewport.width() * 0.75, viewport.height() * 0.5);
                    sendOrbitEvent(viewport, QEvent::MouseButtonPress, state->orbitCursor);
                    state->orbitCursor.rx() -= 3.0;
                    sendOrbitEvent(viewport, QEvent::MouseMove, state->orbitCursor);
                }
                break;
            case AnswerPhase::Orbit:
                if (elapsed > state->phases.orbitMs) {
                    state->run.orbitSeconds = double(elapsed) / 1000.0;
                    // Left before the release is sent, so a frame drawn because of it isn't
                    // counted as an orbit frame.
                    enter(AnswerPhase::Converging);
                    sendOrbitEvent(*window.views().viewport, QEvent::MouseButtonRelease,
                                   state->orbitCursor);
                }
                break;
            case AnswerPhase::Converging: {
                // A reduced or stood-in frame is still to be drawn whole, and the last sample
                // still to be shown.
                const bool settled = !lookdev.isRefining() && !lookdev.reducedFrame() &&
                                     !window.views().viewport->frameDue();
                // Without look-dev there is nothing to wait for, so the first tick moves on. After
                // a timeout `converged` stays false.
                if (settled || !state->run.lookdev || elapsed > state->phases.convergingWaitMs) {
                    state->run.converged = settled;
                    state->run.convergedAfterSeconds = double(elapsed) / 1000.0;
                    state->run.firstPaintMs = double(state->firstPaintGap) / 1e6;
                    state->run.longestStallMs = double(state->stalls.longestGap) / 1e6;
                    state->run.refiningStallMs = double(state->refiningGap) / 1e6;
                    state->run.strands = shownStrandCount(window);
                    state->run.evaluatedStrands = evaluatedStrandCount(window);
                    // Taken after the strand counts, so their cost doesn't show up as idle CPU.
                    state->idleCpuStart = processCpuSeconds();
                    enter(AnswerPhase::Idle);
                    // Nothing of the benchmark's own runs while idle but the one timer at its end.
                    tick->stop();
                    QTimer::singleShot(int(state->phases.idleMs), context, [state, context, done] {
                        state->run.idleSeconds = double(state->inPhase.elapsed()) / 1000.0;
                        state->run.idleCpuSeconds = processCpuSeconds() - state->idleCpuStart;
                        // Deletion waits for the event loop, so the report below is still made and
                        // delivered within this call.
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

} // namespace velloran::app
