/*
 * Replays a scripted stroke through the window's own stroke code and draws after each dab, so the
 * timings include the picture. Callbacks in StrokeSteps do the drawing, while applyStroke fills in
 * the StrokeTimes they are paired with. Once the stroke has succeeded, times and upload figures
 * are gathered into one printed line.
 */
#include "app/benchmarks/benchmarkStroke.h"

#include "app/benchmarks/BenchmarkReports.h"
#include "app/viewport/GroomRenderer.h"
#include "app/window/MainWindow.h"
#include "app/window/OffscreenView.h"
#include "app/window/StrokeSteps.h"

#include <cstdio>

namespace velloran::app {

bool benchmarkStroke(MainWindow& window, const std::vector<QPointF>& points, QSize viewSize,
                     bool ctrl, bool shift) {
    // What the stroke refuses it reports before anything is drawn.
    if (!window.document() || points.empty())
        return window.applyStroke(points, viewSize, ctrl, shift);
    if (!window.parts().offscreen.prepare(viewSize))
        return false;
    window.parts().offscreen.renderFrame(false);
    window.startCommit();

    const GroomRenderer& renderer = *window.offscreen()->renderer;
    int gpuDrawn = 0;
    StrokeTimes times;
    StrokeSteps steps;
    // Captures locals by reference, which holds because the times are read as soon as applyStroke
    // returns.
    steps.shown = [&](int) {
        window.parts().offscreen.renderFrame(false);
        const bool moreWanted = (renderer.lookdevDrew() && renderer.lookdev().isRefining()) ||
                                renderer.needsAnotherFrame();
        // Draws one extra frame at most, and none when the GPU preview ran.
        if (moreWanted && !renderer.gpuPreviewRan())
            window.parts().offscreen.renderFrame(false);
        // Looks at the latest frame, so a dab is counted once even when it was drawn twice.
        if (renderer.gpuPreviewRan())
            ++gpuDrawn;
    };
    steps.viewShown = [&] { window.parts().offscreen.renderFrame(false); };
    steps.times = &times;
    if (!window.applyStroke(points, viewSize, ctrl, shift, steps))
        return false;

    StrokeBenchmark line;
    line.tool = QString::fromStdString(window.brushSession().tool.settings.toolName());
    line.lookdev = renderer.lookdevDrew();
    line.pressMs = times.pressMs;
    line.pressEvaluateMs = times.pressEvaluateMs;
    line.dabMs = times.dabMs;
    line.gpuDrawn = gpuDrawn;
    // Joins the commit with the view after it, as both belong to the wait after letting go.
    line.releaseAndViewMs = times.commitMs + times.viewMs;
    line.releaseEvaluateMs = times.commitMs + times.viewEvaluateMs;
    // The upload figures come from the path that drew the last frame.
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
    return true;
}

} // namespace velloran::app
