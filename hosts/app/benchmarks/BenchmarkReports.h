#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace velloran::app {

// The upper median: a sorted copy's element at index count / 2; 0 for an empty list.
double upperMedian(std::vector<double> values);

// "mean %1 ms, median %2, p95 %3", two decimals; the median the upper one, p95 the element at
// index min(count x 95 / 100, count - 1) of a sorted copy. Zeros for an empty list.
QString meanMedianP95(std::vector<double> values);

// "%1 ms [%2-%3]": the upper median, the smallest and the largest, two decimals; zeros for an
// empty list.
QString timingSummary(std::vector<double> values);

// The value a drag sets at step `index`: `to` with fewer than two steps, else from `from` at
// the first step to `to` at the last, evenly.
double dragStepValue(double from, double to, int steps, int index);

// What the stroke benchmark line is made of.
struct StrokeBenchmark {
    QString tool;
    bool lookdev = false;
    double pressMs = 0.0;
    // Of the press and of the release + full view: the evaluation and landing, the CPU side
    // the draw is left out of.
    double pressEvaluateMs = 0.0;
    std::vector<double> dabMs;
    int gpuDrawn = 0;
    double releaseAndViewMs = 0.0;
    double releaseEvaluateMs = 0.0;
    std::size_t uploadStrands = 0;
    bool uploadPartial = false;
    double uploadMs = 0.0;
};

// "Velloran: benchmark stroke (<tool>, lookdev|lines): press ... ms to the drawn frame; ..."
// with a newline, in the C locale.
QString strokeBenchmarkLine(const StrokeBenchmark& stroke);

// What the drag benchmark's standard output line is made of, per step.
struct DragBenchmark {
    QString node;
    QString param;
    bool gpu = false;
    std::vector<double> totalMs;
    std::vector<double> evaluateMs;
    // Of each evaluate: the graph's evaluation, and the rest (the result's landing and the
    // display frame).
    std::vector<double> graphMs;
    std::vector<double> landingMs;
    std::vector<double> drawMs;
    std::vector<double> uploadMs;
    double releaseMs = 0.0;
};

// "Velloran: benchmark drag <node>.<param> GPU|CPU: median ... ms to the drawn frame ..." with a
// newline, in the C locale.
QString dragBenchmarkLine(const DragBenchmark& drag);

// "Velloran: benchmark orbit: <frames> frames at <w>x<h> in ... s: ... fps (lookdev|lines; GPU
// ... ms a frame)" with a newline, in the C locale.
QString orbitBenchmarkLine(int frames, int width, int height, double seconds, double fps,
                           bool lookdev, double gpuMs);

// What the live benchmark measured: per measured frame, except `handlerMs` (every input step,
// the ten warm-up steps first), the lists of the frames at which the hair updated and the time
// from a stroke's press to the first frame drawn with a hair update.
struct LiveBenchmarkState {
    std::vector<double> intervals;
    std::vector<double> renderMs;
    std::vector<double> handlerMs;
    std::vector<double> evaluateMs;
    std::vector<double> dabMs;
    std::vector<double> gpuMs;
    int gpuPreviewFrames = 0;
    std::vector<double> updateTimes;
    std::vector<double> workerDabMs;
    std::vector<double> landingMs;
    bool pressed = false;
    std::optional<double> firstUpdateMs;
};

// What the live report names beside the measurements.
struct LiveBenchmarkRun {
    QString mode;
    int rounds = 0;
    double width = 0.0; // device pixels
    double height = 0.0;
    QString api;
    std::size_t strands = 0; // shown at the last measured frame
    QString cpuStrokeReason;
    double releaseMs = 0.0;
    // Those the groom evaluates, when more than shown (a stroke's preview density, the point
    // budget); 0 otherwise.
    std::size_t evaluatedStrands = 0;
};

// The warm-up steps before the first measured frame.
inline constexpr std::size_t liveWarmUpSteps = 10;

// The head, the five slowest frames (measured frame k paired with step k + 10), the totals, after
// a press the first hair update and, with two or more hair updates, the off-thread text; without
// the after-release part.
QString liveBenchmarkReport(const LiveBenchmarkState& state, const LiveBenchmarkRun& run);

// The upper median, the 95th percentile (meanMedianP95's element) and the largest of a list of
// milliseconds; zeros for an empty one.
struct LatencySummary {
    double median = 0.0;
    double p95 = 0.0;
    double max = 0.0;
    std::size_t count = 0;
};
LatencySummary latencySummary(std::vector<double> values);

// What the answering benchmark measured: how long posted input events waited for the user-
// interface thread while look-dev refined and while a drag evaluated, the longest stall of that
// thread over the run, orbit frames, and the CPU the process used idle after convergence.
struct AnsweringBenchmark {
    bool lookdev = false;
    int width = 0; // device pixels
    int height = 0;
    std::size_t strands = 0; // shown
    // Those the groom evaluates when the point budget thinned them; 0 when every one is shown.
    std::size_t evaluatedStrands = 0;
    std::vector<double> refiningLatencyMs;
    std::vector<double> dragLatencyMs;
    double firstFrameSeconds = 0.0; // until the first look-dev sample was shown
    // Until the window was first on screen: no input can have waited for it.
    double firstPaintMs = 0.0;
    double refiningStallMs = 0.0; // the longest while refining
    double longestStallMs = 0.0;  // over the run after the first paint
    int orbitFrames = 0;
    double orbitSeconds = 0.0;
    bool converged = false;
    double convergedAfterSeconds = 0.0; // from the first refine phase's start
    double idleCpuSeconds = 0.0;
    double idleSeconds = 0.0;
};

// "benchmark answering (lookdev|lines, WxH, N strands [shown of M]): the first sample after ... s;
// input while refining median ... ms, p95 ..., max ... (n events); while a drag evaluates ...; the
// window's first paint ... ms, then the longest UI stall ... ms (... while refining); orbit ...
// fps; converged after ... s, then ... CPU s in ... s idle", the live benchmark's summary, in the
// C locale; orbit 0 fps without time.
QString answeringBenchmarkLine(const AnsweringBenchmark& run);

// How the release's commit ended: whether it landed, its own time from its start, and the times
// from the release to its landing and, when one was drawn, to the first frame after it.
struct ReleaseLanding {
    bool landed = false;
    double commitMs = 0.0;
    double landedAfterReleaseMs = 0.0;
    bool drawn = false;
    double drawnAfterReleaseMs = 0.0;
};

// "; after the release: ..., the longest UI stall ... ms".
QString afterReleaseText(const ReleaseLanding& landing, double longestGapMs);

} // namespace velloran::app
