/*
 * Measures a parameter drag and a camera orbit on the offscreen view and prints one result line
 * for each to the standard output. The drag sets the parameter step by step, evaluating and
 * drawing a frame each time, then records the whole as one undo step and times that release apart.
 * The orbit turns the camera and draws from scratch each time. Both draw an untimed frame first,
 * so that the setup stays out of the figures.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/render/OffscreenResult.h"
#include "app/viewport/Viewport.h"
#include "app/window/BenchmarkReports.h"
#include "app/window/OffscreenView.h"
#include "gpu/LookTimings.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace velloran::app {
namespace {

double dragElapsedMs(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// The strand upload counter of the path the renderer's last frame took.
uint64_t shownUploads(const GroomRenderer& renderer) {
    // The look-dev and line paths count their uploads apart, so the counter and the time must come
    // from the path that drew.
    return renderer.lookdevDrew() ? renderer.lookdev().uploadCount() : renderer.strandUploads();
}

double shownUploadMs(const GroomRenderer& renderer) {
    return renderer.lookdevDrew() ? renderer.lookdev().uploadMs() : renderer.lastUploadMs();
}

} // namespace

// Works on the open groom: the parameter stays at its last value afterwards, with an undo step
// back. Returns false when there is no groom or offscreen view, when the value is not a number, or
// when a step is refused.
bool MainWindow::benchmarkDrag(const QString& node, const QString& param, double from, double to,
                               int steps, QSize size) {
    if (!document()) {
        report(tr("No groom open to drag %1.%2").arg(node, param), true);
        return false;
    }
    if (!prepareOffscreen(size))
        return false;
    const std::string nodeName = node.toStdString();
    const std::string paramName = param.toStdString();
    // Kept as the undo value, and read before the first step overwrites it.
    const nlohmann::json before = document()->paramValue(nodeName, paramName);
    if (!before.is_number()) {
        report(tr("%1.%2 is not a number to drag").arg(node, param), true);
        return false;
    }
    // One undo step from the value before the drag to the current one, also for a drag that
    // stopped part way, so its values never stay without a way back.
    const auto recordDrag = [&] {
        const nlohmann::json after = document()->paramValue(nodeName, paramName);
        if (after != before)
            if (const std::string message =
                    document()->recordParamChange(nodeName, paramName, before, after);
                !message.empty())
                report(QString::fromStdString(message), true);
    };

    renderOffscreenFrame(false);
    GroomRenderer& renderer = *offscreen_->renderer;
    DragBenchmark line;
    line.node = node;
    line.param = param;
    bool gpuDrew = false;
    QElapsedTimer total;
    QElapsedTimer part;
    // At least one step runs, even for a count of zero or less.
    const int count = std::max(steps, 1);
    for (int i = 0; i < count; ++i) {
        total.start();
        const double value = dragStepValue(from, to, steps, i);
        // The optional hook can refuse a step before the document is asked. Either refusal ends
        // the drag, but the steps already made are still recorded for undo and the undo state is
        // refreshed.
        std::string refusal = dragStepRefusal_ ? dragStepRefusal_(i) : std::string();
        if (refusal.empty())
            refusal = document()->setParam(nodeName, paramName, nlohmann::json(value), false);
        if (!refusal.empty()) {
            report(tr("Cannot drag %1.%2: %3").arg(node, param, QString::fromStdString(refusal)),
                   true);
            recordDrag();
            refreshUndoRedo();
            return false;
        }
        part.start();
        refresh(true);
        const double evaluated = dragElapsedMs(part);
        line.evaluateMs.push_back(evaluated);
        line.graphMs.push_back(readings_.lastRefreshMs);
        // What refresh took beyond its own reading: 12 ms measured here with 9 ms read there
        // leaves 3 ms. A difference below zero counts as 0.
        line.landingMs.push_back(std::max(evaluated - readings_.lastRefreshMs, 0.0));
        const uint64_t uploadsBefore = shownUploads(renderer);
        part.start();
        renderOffscreenFrame(false);
        line.drawMs.push_back(dragElapsedMs(part));
        // The upload time belongs to the last upload, which may be from an earlier frame. It
        // counts only when the counter moved during this draw; otherwise the step uploaded nothing
        // and gets 0.
        line.uploadMs.push_back(shownUploads(renderer) != uploadsBefore ? shownUploadMs(renderer)
                                                                        : 0.0);
        line.totalMs.push_back(dragElapsedMs(total));
        // Overwritten at each step, so the report tells how the last one was drawn.
        gpuDrew = renderer.gpuPreviewRan();
    }

    // The release covers the undo record, the evaluation and the drawn frame together. The loop is
    // over, so its timer can be used again.
    total.start();
    recordDrag();
    refresh(true);
    renderOffscreenFrame(false);
    line.releaseMs = dragElapsedMs(total);
    refreshUndoRedo();

    const gpu::LookTimings timings = gpuPreview_.engineStats(true);
    const StrandSet* strands = lender_.session().lastResult().strands.get();
    // One arg call fills the eighteen places in a single pass, so a "%1" inside a node's name is
    // not taken for a place.
    report(tr("Drag %1.%2 %3..%4 (%5 steps, %6, %7, %8 strands): %9 to the drawn frame "
              "(evaluating %10, drawing %11); the release (CPU commit) %12 ms; GPU kernels %13 "
              "ms, the GPU's CPU side %14 ms, base upload %15 ms (%16 strands%17); last step %18")
               .arg(node, param, QString::number(from, 'g', -1), QString::number(to, 'g', -1),
                    QString::number(steps), gpuDrew ? tr("GPU preview") : tr("CPU"),
                    renderer.lookdevDrew() ? tr("lookdev") : tr("lines"),
                    QString::number(strands ? qulonglong(strands->strandCount()) : 0ull),
                    timingSummary(line.totalMs), timingSummary(line.evaluateMs),
                    timingSummary(line.drawMs), QString::number(line.releaseMs, 'f', 2),
                    QString::number(timings.valid ? timings.total : 0.0, 'f', 2),
                    QString::number(gpuPreview_.lastRunMs(), 'f', 2),
                    QString::number(gpuPreview_.uploadMs(), 'f', 2),
                    QString::number(qulonglong(gpuPreview_.uploadedStrands())),
                    gpuPreview_.uploadPartial() ? tr(", partial") : QString(),
                    gpuDrew ? tr("ran") : QString::fromStdString(gpuPreview_.lastReason())),
           false);
    line.gpu = gpuDrew;
    std::fputs(dragBenchmarkLine(line).toLocal8Bit().constData(), stdout);
    // Flushed so that a program reading the output gets the line at once.
    std::fflush(stdout);
    return true;
}

double MainWindow::benchmarkOrbit(QSize size, int frames) {
    if (!prepareOffscreen(size))
        return 0.0;
    renderOffscreenFrame(false);
    const int count = std::max(frames, 1);
    double gpuSum = 0.0;
    int gpuCount = 0;
    QElapsedTimer clock;
    clock.start();
    for (int j = 0; j < count; ++j) {
        viewport_->camera().orbit(6.0f, 0.0f);
        // Without this a frame could build on samples taken from the former camera angle.
        offscreen_->renderer->lookdev().resetAccumulation();
        const OffscreenResult result = renderOffscreenFrame(false);
        // The first two frames still carry the warm-up's GPU work.
        if (j >= 2 && result.gpuMsPerFrame > 0.0) {
            gpuSum += result.gpuMsPerFrame;
            ++gpuCount;
        }
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double fps = seconds > 0.0 ? double(count) / seconds : 0.0;
    // The mean covers frames from the third on that gave a GPU time. A run of one or two frames
    // therefore reports 0, while the frame rate counts them all.
    const double gpuMs = gpuCount > 0 ? gpuSum / gpuCount : 0.0;
    std::fputs(orbitBenchmarkLine(count, size.width(), size.height(), seconds, fps,
                                  offscreen_->renderer->lookdevDrew(), gpuMs)
                   .toLocal8Bit()
                   .constData(),
               stdout);
    std::fflush(stdout);
    return fps;
}

} // namespace velloran::app
