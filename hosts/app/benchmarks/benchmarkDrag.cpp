/*
 * Drives one numeric node parameter through a scripted drag and measures what each step costs.
 * Every step sets the value, refreshes the window and draws an offscreen frame, and its
 * evaluation, upload, draw and total times are appended to the lists of one DragBenchmark. After
 * the loop the whole change becomes one undo step, and a last refresh and frame are timed as the
 * release. The window then gets a readable summary, and standard output gets the benchmark line.
 */
#include "app/benchmarks/benchmarkDrag.h"

#include "app/benchmarks/BenchmarkReports.h"
#include "app/document/GroomDocument.h"
#include "app/viewport/GpuLookPreview.h"
#include "app/viewport/GroomRenderer.h"
#include "app/window/MainWindow.h"
#include "app/window/OffscreenView.h"
#include "gpu/LookTimings.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace velloran::app {
namespace {

// Taken from nanoseconds to keep the fraction of a millisecond: 2,500,000 ns gives 2.5.
double dragElapsedMs(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// The strand upload counter of the path the renderer's last frame took.
uint64_t shownUploads(const GroomRenderer& renderer) {
    return renderer.lookdevDrew() ? renderer.lookdev().uploadCount() : renderer.strandUploads();
}

// Picks its path by the same test as shownUploads, so the count and the duration describe the same
// renderer path.
double shownUploadMs(const GroomRenderer& renderer) {
    return renderer.lookdevDrew() ? renderer.lookdev().uploadMs() : renderer.lastUploadMs();
}

} // namespace

bool benchmarkDrag(MainWindow& window, const QString& node, const QString& param, double from,
                   double to, int steps, QSize size) {
    GroomDocument* document = window.document();
    if (!document) {
        window.report(QObject::tr("No groom open to drag %1.%2").arg(node, param), true);
        return false;
    }
    // Must succeed before the offscreen renderer is dereferenced further down.
    if (!window.parts().offscreen.prepare(size))
        return false;
    const std::string nodeName = node.toStdString();
    const std::string paramName = param.toStdString();
    const nlohmann::json before = document->paramValue(nodeName, paramName);
    // Null, text, booleans and arrays all end here, before the document has been changed.
    if (!before.is_number()) {
        window.report(QObject::tr("%1.%2 is not a number to drag").arg(node, param), true);
        return false;
    }
    // One undo step from the value before the drag to the current one, also for a drag that
    // stopped part way, so its values never stay without a way back.
    const auto recordDrag = [&] {
        // Read back from the document rather than taken from the last value sent, so the undo step
        // ends at what is really stored. Equal values record nothing.
        const nlohmann::json after = document->paramValue(nodeName, paramName);
        if (after != before)
            if (const std::string message =
                    document->recordParamChange(nodeName, paramName, before, after);
                !message.empty())
                window.report(QString::fromStdString(message), true);
    };

    // An untimed frame first, so that the first step does not pay for work that only the first
    // picture needs.
    window.parts().offscreen.renderFrame(false);
    GroomRenderer& renderer = *window.offscreen()->renderer;
    DragBenchmark line;
    line.node = node;
    line.param = param;
    bool gpuDrew = false;
    QElapsedTimer total;
    QElapsedTimer part;
    // At least one step runs, even for 0 or a negative count, so the timing lists are not empty
    // when they are summarised.
    const int count = std::max(steps, 1);
    for (int i = 0; i < count; ++i) {
        total.start();
        const double value = dragStepValue(from, to, steps, i);
        const std::string refusal =
            document->setParam(nodeName, paramName, nlohmann::json(value), false);
        // An empty text means the value was accepted. On a refusal the document still holds the
        // last accepted value, which is why the undo step is recorded before leaving.
        if (!refusal.empty()) {
            window.report(QObject::tr("Cannot drag %1.%2: %3")
                              .arg(node, param, QString::fromStdString(refusal)),
                          true);
            recordDrag();
            window.refreshUndoRedo();
            return false;
        }
        part.start();
        window.refresh(true);
        const double evaluated = dragElapsedMs(part);
        line.evaluateMs.push_back(evaluated);
        line.graphMs.push_back(window.refreshReadings().lastRefreshMs);
        // What the refresh took beyond the graph's own time: 12 ms with 9.5 ms in the graph leaves
        // 2.5 ms. The clamp keeps differences between the two clocks from giving a negative time.
        line.landingMs.push_back(std::max(evaluated - window.refreshReadings().lastRefreshMs, 0.0));
        // Read before the frame is drawn, as a changed count afterwards is the only sign that this
        // frame uploaded strands.
        const uint64_t uploadsBefore = shownUploads(renderer);
        part.start();
        window.parts().offscreen.renderFrame(false);
        line.drawMs.push_back(dragElapsedMs(part));
        // A frame that uploaded nothing counts as 0 rather than repeating the duration of an
        // earlier upload.
        line.uploadMs.push_back(shownUploads(renderer) != uploadsBefore ? shownUploadMs(renderer)
                                                                        : 0.0);
        line.totalMs.push_back(dragElapsedMs(total));
        // Overwritten each step, so the report speaks of the last one. It is read inside the loop
        // because the release frame below may take another path.
        gpuDrew = renderer.gpuPreviewRan();
    }

    // The release time covers the undo record, the refresh and the frame; updating the undo and
    // redo state stays outside it.
    total.start();
    recordDrag();
    window.refresh(true);
    window.parts().offscreen.renderFrame(false);
    line.releaseMs = dragElapsedMs(total);
    window.refreshUndoRedo();

    GpuLookPreview& preview = window.gpuPreview();
    const gpu::LookTimings timings = preview.engineStats(true);
    const GroomSession* session = window.lender().session();
    const StrandSet* strands = session ? session->lastResult().strands.get() : nullptr;
    // All the values go into a single arg call, so a percent sign inside a node name or a reason
    // is not taken for a placeholder. Their order must match the numbers in the text.
    window.report(
        QObject::tr(
            "Drag %1.%2 %3..%4 (%5 steps, %6, %7, %8 strands): %9 to the drawn frame "
            "(evaluating %10, drawing %11); the release (CPU commit) %12 ms; GPU kernels %13 "
            "ms, the GPU's CPU side %14 ms, base upload %15 ms (%16 strands%17); last step %18")
            .arg(node, param, QString::number(from, 'g', -1), QString::number(to, 'g', -1),
                 QString::number(steps), gpuDrew ? QObject::tr("GPU preview") : QObject::tr("CPU"),
                 renderer.lookdevDrew() ? QObject::tr("lookdev") : QObject::tr("lines"),
                 QString::number(strands ? qulonglong(strands->strandCount()) : 0ull),
                 timingSummary(line.totalMs), timingSummary(line.evaluateMs),
                 timingSummary(line.drawMs), QString::number(line.releaseMs, 'f', 2),
                 QString::number(timings.valid ? timings.total : 0.0, 'f', 2),
                 QString::number(preview.lastRunMs(), 'f', 2),
                 QString::number(preview.uploadMs(), 'f', 2),
                 QString::number(qulonglong(preview.uploadedStrands())),
                 preview.uploadPartial() ? QObject::tr(", partial") : QString(),
                 gpuDrew ? QObject::tr("ran") : QString::fromStdString(preview.lastReason())),
        false);
    line.gpu = gpuDrew;
    std::fputs(dragBenchmarkLine(line).toLocal8Bit().constData(), stdout);
    // Flushed so that a reader on a pipe gets the line at once, not when the buffer fills.
    std::fflush(stdout);
    return true;
}

} // namespace velloran::app
