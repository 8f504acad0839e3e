/*
 * Turns the raw timings of the benchmarks into lines of text. Small helpers reduce a list of
 * samples to a median, a 95th percentile or a range, and the report functions put those figures
 * into fixed sentences. Everything is computed from the arguments, with no stored state and no
 * output, so the callers decide where the text goes. The stroke, drag and orbit lines carry their
 * own prefix and line break; the other reports are bare text or a fragment to append.
 */
#include "app/benchmarks/BenchmarkReports.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velloran::app {
namespace {

QString twoDecimals(double value) { return QString::number(value, 'f', 2); }

} // namespace

// Takes a copy because it has to sort. For an even count it picks the higher of the two middle
// values instead of averaging them: {1, 2, 3, 4} gives index 2, so 3. An empty list gives 0.
double upperMedian(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// An empty list prints as three zeros, which reads the same as samples that were all zero.
QString meanMedianP95(std::vector<double> values) {
    double mean = 0.0;
    double median = 0.0;
    double p95 = 0.0;
    if (!values.empty()) {
        std::sort(values.begin(), values.end());
        const auto count = values.size();
        mean = std::accumulate(values.begin(), values.end(), 0.0) / double(count);
        median = values[count / 2];
        // Integer division picks the sample: 100 values give index 95, 20 values give index 19,
        // the largest, and a single value gives index 0.
        p95 = values[std::min(count * 95 / 100, count - 1)];
    }
    return QStringLiteral("mean %1 ms, median %2, p95 %3")
        .arg(twoDecimals(mean), twoDecimals(median), twoDecimals(p95));
}

// Prints the median with the range, so {3, 1, 2} becomes "2.00 ms [1.00-3.00]".
QString timingSummary(std::vector<double> values) {
    if (values.empty())
        return QStringLiteral("%1 ms [%2-%3]")
            .arg(twoDecimals(0.0), twoDecimals(0.0), twoDecimals(0.0));
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // Copied out of the iterators first, because the vector they point into is moved away in the
    // statement below.
    const double smallest = *low;
    const double largest = *high;
    return QStringLiteral("%1 ms [%2-%3]")
        .arg(twoDecimals(upperMedian(std::move(values))), twoDecimals(smallest),
             twoDecimals(largest));
}

// Spreads the steps evenly with both ends included: from 0 to 10 in 5 steps, index 1 gives 2.5 and
// index 4 gives 10. Fewer than two steps go straight to the end value, which also avoids dividing
// by zero.
double dragStepValue(double from, double to, int steps, int index) {
    if (steps < 2)
        return to;
    return from + (to - from) * double(index) / double(steps - 1);
}

// The dab figures are zero when no dab was timed. The casts and the size_t fields have to match
// the format's %d and %zu, since the arguments are passed through varargs without conversion.
QString strokeBenchmarkLine(const StrokeBenchmark& stroke) {
    std::vector<double> sorted = stroke.dabMs;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    const double smallest = sorted.empty() ? 0.0 : sorted.front();
    const double largest = sorted.empty() ? 0.0 : sorted.back();
    return QString::asprintf(
        "Velloran: benchmark stroke (%s, %s): press %.2f ms to the drawn frame (evaluate %.2f); "
        "%d dabs, median %.2f ms [%.2f-%.2f] to the drawn frame (%d drawn by the GPU); release + "
        "full view %.2f ms (evaluate %.2f); the last upload: %zu strands%s in %.2f ms\n",
        stroke.tool.toLocal8Bit().constData(), stroke.lookdev ? "lookdev" : "lines", stroke.pressMs,
        stroke.pressEvaluateMs, int(sorted.size()), median, smallest, largest, stroke.gpuDrawn,
        stroke.releaseAndViewMs, stroke.releaseEvaluateMs, stroke.uploadStrands,
        stroke.uploadPartial ? " (partial)" : "", stroke.uploadMs);
}

// Each figure is the median of its own list, so the parts come from different steps and need not
// add up to the total.
QString dragBenchmarkLine(const DragBenchmark& drag) {
    return QString::asprintf(
        "Velloran: benchmark drag %s.%s %s: median %.2f ms to the drawn frame (evaluate %.2f: "
        "the graph %.2f, the landing and display frame %.2f; draw %.2f, of it the upload's CPU "
        "side %.2f), release %.2f ms\n",
        drag.node.toLocal8Bit().constData(), drag.param.toLocal8Bit().constData(),
        drag.gpu ? "GPU" : "CPU", upperMedian(drag.totalMs), upperMedian(drag.evaluateMs),
        upperMedian(drag.graphMs), upperMedian(drag.landingMs), upperMedian(drag.drawMs),
        upperMedian(drag.uploadMs), drag.releaseMs);
}

QString orbitBenchmarkLine(int frames, int width, int height, double seconds, double fps,
                           bool lookdev, double gpuMs) {
    return QString::asprintf("Velloran: benchmark orbit: %d frames at %dx%d in %.2f s: %.1f fps "
                             "(%s; GPU %.2f ms a frame)\n",
                             frames, width, height, seconds, fps, lookdev ? "lookdev" : "lines",
                             gpuMs);
}

// Picks median and p95 by the same index rule as meanMedianP95, but returns numbers. An empty list
// returns the summary as default-constructed.
LatencySummary latencySummary(std::vector<double> values) {
    LatencySummary summary;
    if (values.empty())
        return summary;
    std::sort(values.begin(), values.end());
    const auto count = values.size();
    summary.median = values[count / 2];
    summary.p95 = values[std::min(count * 95 / 100, count - 1)];
    summary.max = values.back();
    summary.count = count;
    return summary;
}

QString answeringBenchmarkLine(const AnsweringBenchmark& run) {
    const auto latencies = [](const std::vector<double>& values) {
        const LatencySummary s = latencySummary(values);
        return QString::asprintf("median %.1f ms, p95 %.1f, max %.1f (%zu events)", s.median, s.p95,
                                 s.max, s.count);
    };
    // A run without orbit time reports 0 fps instead of dividing by zero; 120 frames in 2 s give
    // 60.
    const double fps = run.orbitSeconds > 0.0 ? double(run.orbitFrames) / run.orbitSeconds : 0.0;
    const QString converged =
        run.converged ? QString::asprintf("converged after %.1f s", run.convergedAfterSeconds)
                      : QString::asprintf("not converged after %.1f s", run.convergedAfterSeconds);
    QString strands = QStringLiteral("%1 strands").arg(qulonglong(run.strands));
    // The second number appears only if part of the strands is held back, as in "1000 strands
    // shown of 5000".
    if (run.evaluatedStrands > run.strands)
        strands += QStringLiteral(" shown of %1").arg(qulonglong(run.evaluatedStrands));
    // The first arg call fills %1 to %9, the most that one call takes, and the second fills %10 to
    // %14. Adding a figure means renumbering the markers and keeping both lists in order.
    return QStringLiteral("benchmark answering (%1, %2x%3, %4): the first "
                          "sample after %5 s; input while refining %6; while a drag evaluates %7; "
                          "the window's first paint %8 ms, then the longest UI stall %9 ms (%10 "
                          "while refining); orbit %11 fps; %12, then %13 CPU s in %14 s idle")
        .arg(QLatin1String(run.lookdev ? "lookdev" : "lines"), QString::number(run.width),
             QString::number(run.height), strands, QString::asprintf("%.1f", run.firstFrameSeconds),
             latencies(run.refiningLatencyMs), latencies(run.dragLatencyMs),
             QString::asprintf("%.1f", run.firstPaintMs),
             QString::asprintf("%.1f", run.longestStallMs))
        .arg(QString::asprintf("%.1f", run.refiningStallMs), QString::asprintf("%.1f", fps),
             converged, QString::asprintf("%.2f", run.idleCpuSeconds),
             QString::asprintf("%.1f", run.idleSeconds));
}

// Builds the report from four pieces: the frame timings with the slowest frames, the totals, the
// first hair update, and the dabs off the UI thread. The last two are empty when they do not
// apply.
QString liveBenchmarkReport(const LiveBenchmarkState& state, const LiveBenchmarkRun& run) {
    // Sorts frame numbers instead of the intervals, so each slow frame can still be looked up in
    // the other lists. Intervals {16, 40, 20} give the order 1, 2, 0; equal intervals keep the
    // earlier frame first.
    std::vector<std::size_t> order(state.intervals.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return state.intervals[a] > state.intervals[b];
    });
    order.resize(std::min<std::size_t>(order.size(), 5));
    QString slowest;
    for (const std::size_t frame : order) {
        // The handler times also cover the warm-up steps, which the intervals and render times
        // leave out, so the frame number is shifted to reach the same step. A frame without a
        // sample counts as 0.
        const std::size_t stepIndex = frame + liveWarmUpSteps;
        const double handler =
            stepIndex < state.handlerMs.size() ? state.handlerMs[stepIndex] : 0.0;
        const double render = frame < state.renderMs.size() ? state.renderMs[frame] : 0.0;
        const double interval = state.intervals[frame];
        // The rest is what handler and render leave of the interval: 40 ms with 5 and 12 leaves
        // 23.
        slowest += QStringLiteral("%1frame %2: %3 ms (handler %4, render %5, the rest %6)")
                       .arg(slowest.isEmpty() ? QString() : QStringLiteral(", "))
                       .arg(qulonglong(frame))
                       .arg(interval, 0, 'f', 1)
                       .arg(handler, 0, 'f', 1)
                       .arg(render, 0, 'f', 1)
                       .arg(interval - handler - render, 0, 'f', 1);
    }
    const QString head =
        QStringLiteral("%1 %2 frames at %3x%4 (%5): between frames %6; input "
                       "handling %7; render() CPU %8; slowest: %9")
            .arg(run.mode)
            .arg(run.rounds)
            .arg(run.width, 0, 'g', -1)
            .arg(run.height, 0, 'g', -1)
            .arg(run.api, meanMedianP95(state.intervals), meanMedianP95(state.handlerMs),
                 meanMedianP95(state.renderMs), slowest);
    const QString totals =
        QStringLiteral("; evaluate %1; dab %2; GPU %3; %4 strands shown, the GPU preview ran in "
                       "%5 frames%6; release %7 ms")
            .arg(meanMedianP95(state.evaluateMs), meanMedianP95(state.dabMs),
                 meanMedianP95(state.gpuMs))
            .arg(run.evaluatedStrands > run.strands
                     ? QStringLiteral("%1 of %2")
                           .arg(QString::number(qulonglong(run.strands)),
                                QString::number(qulonglong(run.evaluatedStrands)))
                     : QString::number(qulonglong(run.strands)))
            .arg(state.gpuPreviewFrames)
            .arg(run.cpuStrokeReason.isEmpty()
                     ? QString()
                     : QStringLiteral(" (the stroke on the CPU: %1)").arg(run.cpuStrokeReason))
            .arg(run.releaseMs, 0, 'f', 1);
    // Three outcomes: nothing without a press, the delay if an update was drawn, and otherwise a
    // note that none was.
    QString firstUpdate;
    if (state.pressed)
        firstUpdate = state.firstUpdateMs
                          ? QStringLiteral("; the first hair update drawn %1 ms after the press")
                                .arg(*state.firstUpdateMs, 0, 'f', 1)
                          : QStringLiteral("; no hair update drawn in the stroke's frames");
    QString offThread;
    // Gaps need at least two updates: times {10, 30, 45} give {20, 15}. With fewer the whole piece
    // is left out, the worker and landing times included.
    if (state.updateTimes.size() >= 2) {
        std::vector<double> between;
        for (std::size_t i = 1; i < state.updateTimes.size(); ++i)
            between.push_back(state.updateTimes[i] - state.updateTimes[i - 1]);
        offThread = QStringLiteral("; dabs off the UI thread: the hair updated %1 times (between "
                                   "updates %2), the worker's dab %3, its landing on the UI "
                                   "thread %4")
                        .arg(qulonglong(state.updateTimes.size()))
                        .arg(meanMedianP95(between), meanMedianP95(state.workerDabMs),
                             meanMedianP95(state.landingMs));
    }
    return head + totals + firstUpdate + offThread;
}

// Starts with a semicolon because it is appended to another report. The text about drawing is used
// only when a commit landed; otherwise the drawn fields have no effect. The longest stall is given
// in both cases.
QString afterReleaseText(const ReleaseLanding& landing, double longestGapMs) {
    const QString drawn = landing.drawn ? QStringLiteral("was drawn %1 ms after the release")
                                              .arg(landing.drawnAfterReleaseMs, 0, 'f', 1)
                                        : QStringLiteral("was not drawn in the watch");
    const QString commit =
        landing.landed
            ? QStringLiteral("the commit landed %1 ms after it started, %2 ms after the release, "
                             "and %3")
                  .arg(QString::number(landing.commitMs, 'f', 1),
                       QString::number(landing.landedAfterReleaseMs, 'f', 1), drawn)
            : QStringLiteral("no commit off the UI thread");
    return QStringLiteral("; after the release: %1, the longest UI stall %2 ms")
        .arg(commit)
        .arg(longestGapMs, 0, 'f', 1);
}

} // namespace velloran::app
