#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/render/OffscreenResult.h"
#include "app/viewport/Viewport.h"
#include "app/viewport/setBrushView.h"
#include "app/window/BenchmarkReports.h"
#include "app/window/OffscreenView.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace velloran::app {
namespace {

double elapsedMs(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// The measurements of one stroke.
struct StrokeTimes {
    double pressMs = 0.0;
    double pressEvaluateMs = 0.0;
    double dabMsSum = 0.0;
    double evaluateMsSum = 0.0;
    double slowestDabMs = 0.0;
    std::vector<double> dabMs;
    int gpuDrawn = 0;
};

} // namespace

bool MainWindow::applyStroke(const std::vector<QPointF>& points, QSize viewSize, bool ctrl,
                             bool shift, bool drawDabs) {
    if (!document()) {
        report(tr("No groom open to stroke"), true);
        return false;
    }
    if (points.empty()) {
        report(tr("A stroke needs at least one point"), true);
        return false;
    }
    if (drawDabs) {
        if (!prepareOffscreen(viewSize))
            return false;
        renderOffscreenFrame(false);
        startCommit();
    }
    setBrushView(brushSession_, viewport_->camera(), viewSize.width(), viewSize.height());

    GroomSession& session = lender_.session();
    QElapsedTimer clock;
    clock.start();
    StrokeTimes times;
    const uint64_t evaluationsBefore = session.nodeEvaluations();
    const uint64_t incrementalBefore = session.incrementalEvaluations();

    // The forced refresh and, drawing dabs, the frame it shows: the time to the drawn frame.
    const auto measureStep = [&](bool first) {
        if (!lender_.session().strokeInProgress())
            return;
        clock.restart();
        refresh(true);
        const double refreshMs = elapsedMs(clock);
        if (drawDabs) {
            renderOffscreenFrame(false);
            const GroomRenderer& renderer = *offscreen_->renderer;
            const bool moreWanted = (renderer.lookdevDrew() && renderer.lookdev().isRefining()) ||
                                    renderer.needsAnotherFrame();
            if (moreWanted && !renderer.gpuPreviewRan())
                renderOffscreenFrame(false);
            if (renderer.gpuPreviewRan())
                ++times.gpuDrawn;
        }
        const double ms = elapsedMs(clock);
        if (first) {
            times.pressMs = ms;
            times.pressEvaluateMs = refreshMs;
            return;
        }
        times.dabMsSum += ms;
        times.evaluateMsSum += readings_.lastRefreshMs;
        times.slowestDabMs = std::max(times.slowestDabMs, ms);
        times.dabMs.push_back(ms);
    };

    const unsigned modifiers = (ctrl ? 1u : 0u) | (shift ? 2u : 0u);
    if (!brushSession_.press(points.front(), 1.0f, modifiers)) {
        report(tr("Cannot start the stroke: %1").arg(QString::fromStdString(brushSession_.error)),
               true);
        return false;
    }
    measureStep(true);
    // A move's error cancelled the stroke; the release that follows succeeds and clears it.
    std::string moveError;
    for (std::size_t i = 1; i < points.size(); ++i) {
        brushSession_.move(points[i], 1.0f);
        if (afterStrokeMove_)
            afterStrokeMove_(int(i));
        if (!brushSession_.error.empty()) {
            moveError = brushSession_.error;
            break;
        }
        measureStep(false);
    }

    clock.restart();
    brushSession_.release();
    const double commitMs = elapsedMs(clock);
    for (const std::string& message : brushSession_.takeMessages())
        report(QString::fromStdString(message), true);
    const std::string& error = brushSession_.error.empty() ? moveError : brushSession_.error;
    if (!error.empty()) {
        report(tr("The stroke was dropped: %1").arg(QString::fromStdString(error)), true);
        guidesChanged();
        return false;
    }

    const int dabs = int(times.dabMs.size());
    if (dabs > 0)
        readings_.lastDabMs = times.dabMsSum / dabs;
    clock.restart();
    guidesChanged();
    const double viewEvaluateMs = elapsedMs(clock);
    if (drawDabs)
        renderOffscreenFrame(false);
    const double viewMs = elapsedMs(clock);

    const StrandSet* strands = session.lastResult().strands.get();
    const QString tool = QString::fromStdString(brushSession_.tool.settings.toolName());
    report(tr("Stroke (%1): %2 dabs, %3 ms a dab (%4 evaluating, the slowest dab %5), the commit "
              "%6 ms and the full view %7 ms; %8 strands; %9 node evaluations, %10 of them "
              "incremental")
               .arg(tool)
               .arg(dabs)
               .arg(dabs > 0 ? times.dabMsSum / dabs : 0.0, 0, 'f', 1)
               .arg(dabs > 0 ? times.evaluateMsSum / dabs : 0.0, 0, 'f', 1)
               .arg(times.slowestDabMs, 0, 'f', 1)
               .arg(commitMs, 0, 'f', 1)
               .arg(viewMs, 0, 'f', 1)
               .arg(strands ? qulonglong(strands->strandCount()) : 0ull)
               .arg(qulonglong(session.nodeEvaluations() - evaluationsBefore))
               .arg(qulonglong(session.incrementalEvaluations() - incrementalBefore)),
           false);

    if (drawDabs) {
        const GroomRenderer& renderer = *offscreen_->renderer;
        StrokeBenchmark line;
        line.tool = tool;
        line.lookdev = renderer.lookdevDrew();
        line.pressMs = times.pressMs;
        line.pressEvaluateMs = times.pressEvaluateMs;
        line.dabMs = times.dabMs;
        line.gpuDrawn = times.gpuDrawn;
        line.releaseAndViewMs = commitMs + viewMs;
        line.releaseEvaluateMs = commitMs + viewEvaluateMs;
        if (line.lookdev) {
            line.uploadStrands = renderer.lookdev().uploadedStrands();
            line.uploadPartial = renderer.lookdev().lastUploadPartial();
            line.uploadMs = renderer.lookdev().uploadMs();
        } else {
            line.uploadStrands = renderer.lastUploadStrands();
            line.uploadPartial = renderer.lastUploadPartial();
            line.uploadMs = renderer.lastUploadMs();
        }
        std::fputs(strokeBenchmarkLine(line).toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    }
    viewport_->syncBrushView();
    return true;
}

} // namespace velloran::app
