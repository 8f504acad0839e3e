#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/viewport/Viewport.h"
#include "app/window/BenchmarkReports.h"
#include "app/window/LiveBenchmarkProgress.h"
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

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velloran::app {
namespace {

// The time after the release, watched by a frame handler and a 1 ms timer: a gap between the
// two is a stall of the user-interface thread.
struct LiveReleaseWatch {
    LiveReleaseWatch() {
        sinceRelease.start();
        sinceLastEvent.start();
    }
    QElapsedTimer sinceRelease;
    QElapsedTimer sinceLastEvent;
    int64_t longestGap = 0; // ns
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
    if (scalp->points().empty()) {
        box = document.sceneBounds();
    } else {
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
    return Vec3f{(box.min.x + box.max.x) / 2, box.max.y, (box.min.z + box.max.z) / 2};
}

} // namespace

bool MainWindow::commitInFlight() const {
    const std::shared_ptr<DetachedEvaluation>& job = commitRunner.currentJob();
    return job && !job->preview;
}

void MainWindow::benchmarkLive(int rounds, const QString& mode,
                               const std::function<void(const QString&)>& done) {
    const auto state = std::make_shared<LiveBenchmarkProgress>(liveBenchmarkProgress(rounds));
    const bool pointer = mode == QLatin1String("hover") || mode == QLatin1String("stroke");
    if (pointer)
        setToolMode(QStringLiteral("brush"));

    QPointF centre(viewport->width() * 0.5, viewport->height() * 0.4);
    if (document)
        if (const std::optional<Vec3f> aim = liveAimPoint(*document)) {
            QPointF pixel;
            if (projectToScreen(*aim, viewport->size(), pixel))
                centre = pixel;
        }

    if (pointer && document) {
        const std::shared_ptr<const GuideHierarchy> guides = document->session().activeHierarchy();
        if (!guides || guides->guides.empty()) {
            setBrushSetting(QStringLiteral("mode=place"));
            setBrushSetting(QStringLiteral("radius=120"));
            std::vector<QPointF> line;
            for (int i = -6; i <= 6; ++i)
                line.emplace_back(centre.x() + 30.0 * i, centre.y());
            applyStroke(line, viewport->size(), false, false, false);
            const std::shared_ptr<const GuideHierarchy> placed =
                document->session().activeHierarchy();
            report(tr("Placed %1 guides for the stroke benchmark")
                       .arg(qulonglong(placed ? placed->guides.size() : 0)),
                   false);
        }
        setBrushSetting(QStringLiteral("mode=comb"));
        setBrushSetting(QStringLiteral("radius=120"));
        setBrushSetting(QStringLiteral("strength=1"));
    }

    const auto cursorAt = [this, centre](int n) {
        return liveCursorAt(centre, viewport->size(), n);
    };
    const auto sendMouse = [this](QEvent::Type type, QPointF position, Qt::MouseButton button,
                                  Qt::MouseButtons buttons) {
        QMouseEvent event(type, position, viewport->mapToGlobal(position), button, buttons,
                          Qt::NoModifier, QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(viewport, &event);
    };
    const auto step = [this, state, mode, cursorAt, sendMouse] {
        QElapsedTimer clock;
        clock.start();
        const int n = ++state->steps;
        if (mode == QLatin1String("hover")) {
            sendMouse(QEvent::MouseMove, cursorAt(n), Qt::NoButton, Qt::NoButton);
        } else if (mode == QLatin1String("stroke")) {
            if (n == 1)
                sendMouse(QEvent::MouseButtonPress, cursorAt(n), Qt::LeftButton, Qt::LeftButton);
            else
                sendMouse(QEvent::MouseMove, cursorAt(n), Qt::NoButton, Qt::LeftButton);
        } else if (mode == QLatin1String("param")) {
            if (document) {
                if (n == 1)
                    state->savedValue = document->paramValue("noise", "amplitude");
                const std::string error = document->setParam(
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
        QElapsedTimer releaseClock;
        releaseClock.start();
        if (mode == QLatin1String("stroke"))
            sendMouse(QEvent::MouseButtonRelease, cursorAt(state->steps), Qt::LeftButton,
                      Qt::NoButton);
        if (mode == QLatin1String("param") && document) {
            const nlohmann::json after = document->paramValue("noise", "amplitude");
            if (!state->savedValue.is_null() && after != state->savedValue)
                if (const std::string error =
                        document->recordParamChange("noise", "amplitude", state->savedValue, after);
                    !error.empty())
                    report(QString::fromStdString(error), true);
            graphChanged();
        }
        LiveBenchmarkRun run;
        run.releaseMs = double(releaseClock.nsecsElapsed()) / 1e6;
        run.mode = mode;
        run.rounds = state->rounds;
        run.width = viewport->width() * devicePixelRatioF();
        run.height = viewport->height() * devicePixelRatioF();
        run.api = viewport->apiName();
        const StrandSet* hair = document ? document->session().lastResult().strands.get() : nullptr;
        run.strands = hair ? hair->strandCount() : 0;
        run.cpuStrokeReason = QString::fromStdString(gpuStrokeReason);
        const QString text = liveBenchmarkReport(state->measured, run);

        const auto watch = std::make_shared<LiveReleaseWatch>();
        const uint64_t commitsAtRelease = commitsLanded;
        auto* context = new QObject(this);
        connect(viewport, &Viewport::frameDrawn, context, [watch] { watch->note(); });
        auto* poll = new QTimer(this);
        poll->setInterval(1);
        connect(poll, &QTimer::timeout, poll,
                [this, watch, poll, context, commitsAtRelease, text, done] {
                    watch->note();
                    const int64_t sinceRelease = watch->sinceRelease.elapsed();
                    if (sinceRelease < 1500 && (commitInFlight() || sinceRelease < 500))
                        return;
                    poll->stop();
                    poll->deleteLater();
                    context->deleteLater();
                    done(text + afterReleaseText(commitsLanded != commitsAtRelease, lastCommitMs,
                                                 double(watch->longestGap) / 1e6));
                });
        poll->start();
    };

    auto* context = new QObject(this);
    connect(viewport, &Viewport::frameDrawn, context, [this, state, context, runStep, finish] {
        // A frame drawn before the context's deferred deletion has nothing left to drive.
        if (state->remaining < 1)
            return;
        LiveFrameReadings readings;
        readings.renderMs = viewport->renderCpuMs();
        readings.evaluateMs = lastRefreshMs;
        readings.dabMs = lastDabRefreshMs;
        readings.gpuMs = viewport->renderGpuMs();
        readings.gpuPreviewDrew = viewport->renderer().gpuPreviewRan();
        readings.hairUpdates = dabsLanded;
        readings.workerDabMs = lastDabMs;
        if (recordLiveFrame(*state, readings)) {
            QTimer::singleShot(0, this, runStep);
            return;
        }
        context->deleteLater();
        finish();
    });
    QTimer::singleShot(0, this, runStep);
}

} // namespace velloran::app
