/*
 * Runs a live benchmark as a countdown of frames and derives the input of each step.
 * recordLiveFrame() sorts warm-up frames from measured ones by the countdown alone, while the
 * cursor and parameter values depend on nothing but their arguments.
 */
#include "app/benchmarks/LiveBenchmarkProgress.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {

LiveBenchmarkProgress liveBenchmarkProgress(int rounds) {
    LiveBenchmarkProgress progress;
    progress.rounds = rounds;
    progress.remaining = rounds + int(liveWarmUpSteps);
    return progress;
}

bool recordLiveFrame(LiveBenchmarkProgress& progress, const LiveFrameReadings& readings) {
    // Once set, the value stays, so later updates of the stroke don't replace the first.
    if (progress.sincePress.isValid() && !progress.measured.firstUpdateMs &&
        readings.hairUpdates != progress.hairUpdatesAtPress)
        progress.measured.firstUpdateMs = double(progress.sincePress.nsecsElapsed()) / 1e6;
    // With 100 rounds the countdown starts at 110: frames that see 110 to 101 are skipped, and the
    // one that sees 100 is measured first.
    if (progress.remaining <= progress.rounds) {
        LiveBenchmarkState& measured = progress.measured;
        measured.intervals.push_back(
            progress.frameTimer.isValid() ? double(progress.frameTimer.nsecsElapsed()) / 1e6 : 0.0);
        measured.renderMs.push_back(readings.renderMs);
        measured.evaluateMs.push_back(readings.evaluateMs);
        measured.dabMs.push_back(readings.dabMs);
        measured.gpuMs.push_back(readings.gpuMs);
        if (readings.gpuPreviewDrew)
            ++measured.gpuPreviewFrames;
        if (!progress.updateTimer.isValid())
            progress.updateTimer.start();
        // Compared before lastHairUpdates is refreshed below; several updates between two frames
        // make one entry.
        if (readings.hairUpdates != progress.lastHairUpdates) {
            measured.updateTimes.push_back(double(progress.updateTimer.nsecsElapsed()) / 1e6);
            measured.workerDabMs.push_back(readings.workerDabMs);
            measured.landingMs.push_back(readings.dabMs);
        }
    }
    progress.lastHairUpdates = readings.hairUpdates;
    progress.frameTimer.start();
    --progress.remaining;
    return progress.remaining >= 1;
}

QPointF liveCursorAt(QPointF centre, QSize view, int n) {
    // A 1000 x 600 view gives a radius of 18.
    const double radius = 0.03 * std::min(view.width(), view.height());
    return centre + radius * QPointF(std::cos(0.05 * n), std::sin(0.05 * n));
}

double liveParamValue(int n) { return (n % 50) * 0.002 + 0.2; }

} // namespace velloran::app
