/*
 * Turns the viewport's camera a fixed angle per frame, draws each view offscreen and derives the
 * frame rate from the wall time of the whole loop. GPU times are averaged separately, over the
 * frames that report one.
 */
#include "app/benchmarks/benchmarkOrbit.h"

#include "app/benchmarks/BenchmarkReports.h"
#include "app/render/OffscreenResult.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "app/window/OffscreenView.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace velloran::app {

double benchmarkOrbit(MainWindow& window, QSize size, int frames) {
    if (!window.parts().offscreen.prepare(size))
        return 0.0;
    // Drawn before the clock starts, so that first-picture work stays out of the rate.
    window.parts().offscreen.renderFrame(false);
    const int count = std::max(frames, 1);
    double gpuSum = 0.0;
    int gpuCount = 0;
    QElapsedTimer clock;
    clock.start();
    for (int j = 0; j < count; ++j) {
        window.views().viewport->camera().orbit(6.0f, 0.0f);
        // The view has changed, so each frame starts its accumulation afresh.
        window.offscreen()->renderer->lookdev().resetAccumulation();
        const OffscreenResult result = window.parts().offscreen.renderFrame(false);
        // The first two frames still carry the warm-up's GPU work.
        if (j >= 2 && result.gpuMsPerFrame > 0.0) {
            gpuSum += result.gpuMsPerFrame;
            ++gpuCount;
        }
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double fps = seconds > 0.0 ? double(count) / seconds : 0.0;
    // Stays 0 when no frame qualified, as in a run of one or two frames.
    const double gpuMs = gpuCount > 0 ? gpuSum / gpuCount : 0.0;
    std::fputs(orbitBenchmarkLine(count, size.width(), size.height(), seconds, fps,
                                  window.offscreen()->renderer->lookdevDrew(), gpuMs)
                   .toLocal8Bit()
                   .constData(),
               stdout);
    std::fflush(stdout);
    return fps;
}

} // namespace velloran::app
