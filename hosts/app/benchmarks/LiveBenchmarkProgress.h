#pragma once

#include "app/benchmarks/BenchmarkReports.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QPointF>
#include <QSize>

#include <cstdint>

namespace velloran::app {

// What the live benchmark's frame handler reads from the window and the viewport at a frame.
struct LiveFrameReadings {
    double renderMs = 0.0;
    double evaluateMs = 0.0;
    double dabMs = 0.0;
    double gpuMs = 0.0;
    bool gpuPreviewDrew = false;
    uint64_t hairUpdates = 0;
    double workerDabMs = 0.0;
};

// A live benchmark run, shared by its input steps and frame handlers.
struct LiveBenchmarkProgress {
    int rounds = 0;
    // Frames still to handle: the warm-up ones first, then `rounds` measured ones.
    int remaining = 0;
    int steps = 0;
    QElapsedTimer frameTimer;
    LiveBenchmarkState measured;
    // noise.amplitude before the first parameter step; null until then.
    nlohmann::json savedValue;
    QElapsedTimer updateTimer;
    uint64_t lastHairUpdates = 0;
    // Started at a stroke's press, with the hair updates landed before it.
    QElapsedTimer sincePress;
    uint64_t hairUpdatesAtPress = 0;
};

// A run of `rounds` measured frames after the warm-up ones.
LiveBenchmarkProgress liveBenchmarkProgress(int rounds);

// Books one drawn frame: the readings of a measured one (the last `rounds`), the hair updates
// seen, the time from the press to the first frame with a hair update (warm-up frames too), and
// one frame fewer to go. True while frames are left, each of which needs a step.
bool recordLiveFrame(LiveBenchmarkProgress& progress, const LiveFrameReadings& readings);

// Step `n`'s cursor: on a circle around the centre of radius 3 % of the view's smaller side,
// 0.05 rad a step.
QPointF liveCursorAt(QPointF centre, QSize view, int n);

// Step `n`'s noise.amplitude: 0.2 to 0.298 by 0.002, again every 50 steps.
double liveParamValue(int n);

} // namespace velloran::app
