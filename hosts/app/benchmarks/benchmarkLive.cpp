/*
 * Measures the shown window under synthetic input, with each drawn frame triggering the next step.
 * A settle timer waits for background work to land and runs the first step; from then on the
 * viewport's frameDrawn signal records the frame and posts another step, until recordLiveFrame
 * says the run is complete. The release is then sent, and a second timer polls until its commit is
 * on show or a time limit passes, after which the report goes to the callback. The lambdas share
 * one LiveBenchmarkProgress, since they run long after the starting call has returned.
 */
#include "app/benchmarks/benchmarkLive.h"

#include "app/benchmarks/BenchmarkReports.h"
#include "app/benchmarks/LiveBenchmarkProgress.h"
#include "app/benchmarks/LiveReleaseWatch.h"
#include "app/benchmarks/benchmarkAnswering.h"
#include "app/benchmarks/benchmarkPlayback.h"
#include "app/benchmarks/benchmarkWindowState.h"
#include "app/benchmarks/sendViewportMouse.h"
#include "app/document/GroomDocument.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velloran::app {
namespace {

// The top centre of the scalp's box (of the scene's without scalp points); none when empty.
std::optional<Vec3f> liveAimPoint(const GroomDocument& document) {
    SceneBounds box;
    const std::shared_ptr<const ScalpMesh>& scalp = document.scene->file().scalp;
    if (!scalp)
        return std::nullopt;
    // A scalp without points falls back to the scene's bounds, whose own valid flag then decides
    // whether there is an aim point.
    if (scalp->points().empty()) {
        box = document.sceneBounds();
    } else {
        // Starts from the first point, not from zero, so that the origin is not pulled into the
        // box of a scalp that lies away from it.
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
    // Centred in x and z but at the highest y: a box from (-10, 150, -8) to (10, 180, 12) gives
    // (0, 180, 2).
    return Vec3f{(box.min.x + box.max.x) / 2, box.max.y, (box.min.z + box.max.z) / 2};
}

} // namespace

// Needs a running event loop after it returns, because every step is driven by timers and signals.
// The timers and context objects belong to the window, so destroying the window ends the run
// without a call to `done`.
void benchmarkLive(MainWindow& window, int rounds, const QString& mode,
                   const std::function<void(const QString&)>& done) {
    Viewport* viewport = window.views().viewport;
    // Both delegated modes leave before the tool or any brush setting is touched. Here `rounds` is
    // ignored, while for "play" it becomes the number of frames.
    if (mode == QLatin1String("answer")) {
        benchmarkAnswering(window, AnsweringPhases{}, done);
        return;
    }
    if (mode == QLatin1String("play")) {
        benchmarkPlayback(window, rounds, done);
        return;
    }
    const auto state = std::make_shared<LiveBenchmarkProgress>(liveBenchmarkProgress(rounds));
    // Only these two modes act through the brush; the others leave the current tool alone.
    const bool pointer = mode == QLatin1String("hover") || mode == QLatin1String("stroke");
    if (pointer)
        window.parts().viewSettings.setToolMode(QStringLiteral("brush"));

    // The fallback target is the middle of the width and 40% down, so (500, 320) in a 1000 by 800
    // viewport. The projected aim point replaces it only when the projection succeeds.
    QPointF centre(viewport->width() * 0.5, viewport->height() * 0.4);
    if (window.document())
        if (const std::optional<Vec3f> aim = liveAimPoint(*window.document())) {
            QPointF pixel;
            if (window.projectToScreen(*aim, viewport->size(), pixel))
                centre = pixel;
        }

    if (GroomSession* session = pointer ? window.lender().session() : nullptr) {
        const std::shared_ptr<const GuideHierarchy> guides = session->activeHierarchy();
        // Combing needs guides to act on, so a groom without any first gets a row of them. Grooms
        // that already have guides are left as they are.
        if (!guides || guides->guides.empty()) {
            window.setBrushSetting(QStringLiteral("mode=place"));
            window.setBrushSetting(QStringLiteral("radius=120"));
            std::vector<QPointF> line;
            // Thirteen points 30 pixels apart, reaching from 180 pixels left of the centre to 180
            // right of it.
            for (int i = -6; i <= 6; ++i)
                line.emplace_back(centre.x() + 30.0 * i, centre.y());
            window.applyStroke(line, viewport->size(), false, false);
            // Asked for again after the stroke, since `guides` still holds what was active before
            // it.
            const std::shared_ptr<const GuideHierarchy> placed = session->activeHierarchy();
            window.report(QObject::tr("Placed %1 guides for the stroke benchmark")
                              .arg(qulonglong(placed ? placed->guides.size() : 0)),
                          false);
        }
        // Set after the placing stroke, which needed another mode, and also when no guides had to
        // be placed.
        window.setBrushSetting(QStringLiteral("mode=comb"));
        window.setBrushSetting(QStringLiteral("radius=120"));
        window.setBrushSetting(QStringLiteral("strength=1"));
    }

    // Captures the centre by value, because the local is gone by the time the steps run.
    const auto cursorAt = [viewport, centre](int n) {
        return liveCursorAt(centre, viewport->size(), n);
    };
    const auto sendMouse = [viewport](QEvent::Type type, QPointF position, Qt::MouseButton button,
                                      Qt::MouseButtons buttons) {
        sendViewportMouse(*viewport, type, position, button, buttons);
    };
    const auto step = [&window, state, mode, cursorAt, sendMouse] {
        // Covers only the handling of the input on this thread. Mouse events are delivered
        // synchronously, so their handlers are included, but the frame that follows is not.
        QElapsedTimer clock;
        clock.start();
        // Steps count from 1, so n == 1 marks the press of a stroke or the start of a slider drag,
        // and a count of 0 tells the frame handler that the run has not begun.
        const int n = ++state->steps;
        if (mode == QLatin1String("hover")) {
            sendMouse(QEvent::MouseMove, cursorAt(n), Qt::NoButton, Qt::NoButton);
        } else if (mode == QLatin1String("stroke")) {
            if (n == 1) {
                state->measured.pressed = true;
                // The baseline and the clock are set before the event goes out, so that whatever
                // the press handler itself does already counts.
                state->hairUpdatesAtPress = window.refreshReadings().dabsLanded;
                state->sincePress.start();
                sendMouse(QEvent::MouseButtonPress, cursorAt(n), Qt::LeftButton, Qt::LeftButton);
            } else
                sendMouse(QEvent::MouseMove, cursorAt(n), Qt::NoButton, Qt::LeftButton);
        } else if (mode == QLatin1String("param")) {
            if (window.document()) {
                // As a node's slider drags: the viewport paused from the press to the release.
                if (n == 1) {
                    // Saved before the first change, as the release needs it for the start of the
                    // undo step.
                    state->savedValue = window.document()->paramValue("noise", "amplitude");
                    window.setViewportPaused(true);
                }
                // A refused value is reported and skips graphChanged, since the graph has not
                // changed.
                const std::string error = window.document()->setParam(
                    "noise", "amplitude", nlohmann::json(liveParamValue(n)), false);
                if (!error.empty())
                    window.report(QString::fromStdString(error), true);
                else
                    window.graphChanged();
            }
        } else if (mode == QLatin1String("param-commit")) {
            // Takes the route of a typed graph command, with name and value in one text. The
            // precision of -1 writes the shortest form that reads back as the same number.
            window.parts().graphCommands.setParam(
                QStringLiteral("noise.amplitude=%1").arg(liveParamValue(n), 0, 'g', -1));
        } else {
            // Any mode text not matched above ends up here and orbits the camera.
            window.parts().viewSettings.adjustCamera(1.0f, 0.0f, 0.0f);
        }
        return double(clock.nsecsElapsed()) / 1e6;
    };
    const auto runStep = [state, step] { state->measured.handlerMs.push_back(step()); };

    // Everything after the last measured frame: the release, the report text and the watch.
    const auto finish = [&window, viewport, state, mode, done, cursorAt, sendMouse] {
        // Times just the synchronous part of the release; what lands later is followed by the
        // watch below.
        QElapsedTimer releaseClock;
        releaseClock.start();
        // Released where the last step left the cursor, so the release adds no movement of its
        // own.
        if (mode == QLatin1String("stroke"))
            sendMouse(QEvent::MouseButtonRelease, cursorAt(state->steps), Qt::LeftButton,
                      Qt::NoButton);
        if (mode == QLatin1String("param") && window.document()) {
            window.setViewportPaused(false);
            const nlohmann::json after = window.document()->paramValue("noise", "amplitude");
            // A null means that no starting value was saved, and an unchanged value needs no undo
            // step; neither case records anything.
            if (!state->savedValue.is_null() && after != state->savedValue)
                if (const std::string error = window.document()->recordParamChange(
                        "noise", "amplitude", state->savedValue, after);
                    !error.empty())
                    window.report(QString::fromStdString(error), true);
            window.graphChanged();
        }
        // Filled in now, at the release. The poll keeps its own copy and later raises only the
        // evaluated strand count.
        LiveBenchmarkRun run;
        run.releaseMs = double(releaseClock.nsecsElapsed()) / 1e6;
        run.mode = mode;
        run.rounds = state->rounds;
        // Converts to device pixels: a width of 1200 at a ratio of 1.5 is reported as 1800.
        run.width = viewport->width() * window.devicePixelRatioF();
        run.height = viewport->height() * window.devicePixelRatioF();
        run.api = viewport->apiName();
        run.strands = shownStrandCount(window);
        run.evaluatedStrands = evaluatedStrandCount(window);
        run.cpuStrokeReason = QString::fromStdString(window.refreshReadings().gpuStrokeReason);

        const auto watch = std::make_shared<LiveReleaseWatch>();
        // The poll and the frame handler recognise the landing by the counter moving away from
        // this value.
        const uint64_t commitsAtRelease = window.refreshReadings().commitsLanded;
        // Stands for the lifetime of the frame connection: deleting it disconnects the handler
        // while the viewport lives on.
        auto* context = new QObject(&window);
        QObject::connect(viewport, &Viewport::frameDrawn, context,
                         [&window, watch, commitsAtRelease] {
                             watch->note();
                             if (!watch->drawnAfterCommit &&
                                 window.refreshReadings().commitsLanded != commitsAtRelease) {
                                 // Set once, so the time kept is that of the first frame drawn
                                 // after the landing.
                                 watch->drawnAfterCommit = true;
                                 watch->drawnMs = double(watch->sinceRelease.nsecsElapsed()) / 1e6;
                             }
                         });
        auto* poll = new QTimer(&window);
        poll->setInterval(1);
        QObject::connect(
            poll, &QTimer::timeout, poll,
            [&window, viewport, state, run, watch, poll, context, commitsAtRelease,
             done]() mutable {
                // Noted from the timer as well as from the frames, so a stretch in which the
                // window's thread answers neither shows up as a long gap.
                watch->note();
                const int64_t sinceRelease = watch->sinceRelease.elapsed();
                // Until the commit's picture is on show: its frame, staged buffers and a
                // frame's steps come after the landing.
                const GroomRenderer& renderer = viewport->renderer();
                const bool landed = window.refreshReadings().commitsLanded != commitsAtRelease;
                // Zero stands for not landed yet, which keeps later polls from overwriting the
                // first time seen.
                if (landed && watch->landedMs == 0.0)
                    watch->landedMs = double(watch->sinceRelease.nsecsElapsed()) / 1e6;
                const bool showing = commitInFlight(window.lender()) ||
                                     (landed && !watch->drawnAfterCommit) ||
                                     renderer.stagedUploadDue() || renderer.linesSliceOpen();
                // Waits at least 500 ms, so that work which starts a little late is noticed, and
                // at most 5 s. At 300 ms it goes on even when idle, at 800 ms only while something
                // is still pending, and at 5000 ms it reports whatever has happened, possibly
                // without a landing.
                if (sinceRelease < 5000 && (showing || sinceRelease < 500))
                    return;
                // Stopped at once because deleteLater acts only when control is back in the event
                // loop; another timeout before that would call `done` a second time.
                poll->stop();
                poll->deleteLater();
                context->deleteLater();
                // A stroke's preview shows fewer strands than the groom its commit shows.
                if (landed)
                    run.evaluatedStrands =
                        std::max(run.evaluatedStrands,
                                 std::max(shownStrandCount(window), evaluatedStrandCount(window)));
                ReleaseLanding landing;
                landing.landed = landed;
                landing.commitMs = window.refreshReadings().lastCommitMs;
                landing.landedAfterReleaseMs = watch->landedMs;
                landing.drawn = watch->drawnAfterCommit;
                landing.drawnAfterReleaseMs = watch->drawnMs;
                done(liveBenchmarkReport(state->measured, run) +
                     afterReleaseText(landing, double(watch->longestGap) / 1e6));
            });
        poll->start();
    };

    // Owns the settle timer and carries the frame connection, so deleting this one object takes
    // down everything that drives the steps.
    auto* context = new QObject(&window);
    QObject::connect(viewport, &Viewport::frameDrawn, context,
                     [&window, viewport, state, context, runStep, finish] {
                         // Frames before the first step are the groom's landing, not the run's.
                         if (state->steps < 1)
                             return;
                         // A frame drawn before the context's deferred deletion has nothing left to
                         // drive.
                         if (state->remaining < 1)
                             return;
                         // Gathered before the next step is posted, so the readings belong to the
                         // frame just drawn and not to later input.
                         LiveFrameReadings readings;
                         readings.renderMs = viewport->renderCpuMs();
                         readings.evaluateMs = window.refreshReadings().lastRefreshMs;
                         readings.dabMs = window.refreshReadings().lastDabRefreshMs;
                         readings.gpuMs = viewport->renderGpuMs();
                         readings.gpuPreviewDrew = viewport->renderer().gpuPreviewRan();
                         readings.hairUpdates = window.refreshReadings().dabsLanded;
                         readings.workerDabMs = window.refreshReadings().lastDabMs;
                         if (recordLiveFrame(*state, readings)) {
                             // Posted rather than called, so that the next input is not handled
                             // inside the frame's own signal.
                             QTimer::singleShot(0, &window, runStep);
                             return;
                         }
                         // Deferred, because this handler is itself running on a connection that
                         // the context carries.
                         context->deleteLater();
                         // Posted as each step is: the release is an input event of its own, after
                         // the frame.
                         QTimer::singleShot(0, &window, finish);
                     });
    // The groom the command line asked for (its edits' evaluation, a load) and what the run's
    // set-up began (the brush's stroke preview warm-up) land first: the run measures that groom.
    auto* settle = new QTimer(context);
    settle->setInterval(5);
    QObject::connect(settle, &QTimer::timeout, context, [&window, settle, runStep] {
        if (!backgroundWorkLanded(window.lender()))
            return;
        // Stopped before the first step, so that the run is started only once; from here the
        // frames take over.
        settle->stop();
        runStep();
    });
    settle->start();
}

} // namespace velloran::app
