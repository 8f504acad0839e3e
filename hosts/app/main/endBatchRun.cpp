/*
 * Finishes a batch run with a single offscreen render that serves both the benchmark and the
 * screenshot. The camera line comes first, then the timings if a benchmark was asked for, then the
 * saved image. Failures to produce or save the image go to the messages stream and become the exit
 * code.
 */
#include "app/main/endBatchRun.h"

#include "app/main/RunOptions.h"
#include "app/main/RunOutput.h"
#include "app/main/RunWindow.h"
#include "app/main/exitCodes.h"
#include "app/ui/countText.h"
#include "app/ui/saveImageReplacing.h"

#include <algorithm>

namespace velloran::app {

int endBatchRun(RunWindow& window, const RunOptions& options, double creationMs,
                const RunOutput& output) {
    if (options.screenshot.isEmpty() && options.benchmark <= 0)
        return exitDone;
    // A benchmark count overrides the frame count: benchmark 100 with frames 4 draws 100, while
    // frames 0 without a benchmark still draws 1.
    const int frames = options.benchmark > 0 ? options.benchmark : std::max(options.frames, 1);
    output.result(window.cameraDescription());

    double averageMs = 0.0;
    double firstFrameMs = 0.0;
    double gpuMs = 0.0;
    QString backend;
    const QImage image = window.renderOffscreen(options.viewSize(), frames, &averageMs, &backend,
                                                nullptr, &firstFrameMs, &gpuMs);
    if (options.benchmark > 0)
        output.result(QString::asprintf("%d frames at %dx%d on %s: %.2f ms/frame (GPU %.2f ms); "
                                        "creation (open, evaluate) %.1f ms, the first frame %.1f "
                                        "ms",
                                        frames, options.width, options.height,
                                        backend.toUtf8().constData(), averageMs, gpuMs, creationMs,
                                        firstFrameMs));
    // A benchmark alone is done once its line is printed; the image matters only when there is a
    // path to write.
    if (options.screenshot.isEmpty())
        return exitDone;
    if (image.isNull()) {
        output.message(QStringLiteral("no pixels to write (%1)").arg(backend));
        return exitFailed;
    }
    if (!saveImageReplacing(image, options.screenshot)) {
        output.message(QStringLiteral("could not write %1").arg(options.screenshot));
        return exitFailed;
    }
    // All values go to one arg() call, which replaces the markers in a single pass. Chained calls
    // would also replace a "%2" that happened to be in the path.
    output.result(QStringLiteral("wrote %1 (%2x%3, %4, %5 ms/frame on %6)")
                      .arg(options.screenshot, QString::number(image.width()),
                           QString::number(image.height()),
                           countText(frames, QStringLiteral("frame"), QStringLiteral("frames")),
                           QString::asprintf("%.2f", averageMs), backend));
    return exitDone;
}

} // namespace velloran::app
