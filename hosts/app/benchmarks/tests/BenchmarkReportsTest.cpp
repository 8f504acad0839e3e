/*
 * Checks the text and figures the benchmarks report, by feeding hand-made timings to the
 * formatting functions and comparing the result with literal strings. No window or clock is
 * involved, so the expected numbers can be worked out by hand. The small summaries (mean, upper
 * median, p95, range) come first, then the lines built from them for a stroke, a drag, an orbit
 * and an answering run, and last the live report. The live report tests start from filledState()
 * and orbitRun and change just the fields under test. The tests that switch the process locale put
 * it back to "C" before they end.
 */
#include "app/benchmarks/BenchmarkReports.h"
#include "../../ui/tests/qtPrinters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <numeric>

namespace velloran::app {
namespace {

// Counts up from 1, so the value found at a rank is the rank itself: the 51st of oneTo(100) is 51.
// The count must not be negative, as it is turned into a size.
std::vector<double> oneTo(int count) {
    std::vector<double> values(std::size_t(count), 0.0);
    std::iota(values.begin(), values.end(), 1.0);
    return values;
}

// An even count has two middle values and the upper is taken, with no averaging. For p95, 20
// values give the 20th and 100 values give the 96th, the one with 95 values below it.
TEST(BenchmarkReports, MeanMedianP95TakeTheUpperMedianAndTheNearestRank) {
    // Given out of order: sorted they are 1, 2, 3, 4, so the mean is 10 / 4 = 2.50, the upper of
    // the middle pair 2 and 3 is 3, and p95 falls on the last.
    EXPECT_EQ(meanMedianP95({4.0, 1.0, 3.0, 2.0}), "mean 2.50 ms, median 3.00, p95 4.00");
    // No samples read as zeros, so a report can be made of a run that measured nothing, without a
    // division by the count.
    EXPECT_EQ(meanMedianP95({}), "mean 0.00 ms, median 0.00, p95 0.00");
    EXPECT_EQ(meanMedianP95(oneTo(20)), "mean 10.50 ms, median 11.00, p95 20.00");
    EXPECT_EQ(meanMedianP95(oneTo(100)), "mean 50.50 ms, median 51.00, p95 96.00");
    EXPECT_EQ(meanMedianP95({7.0}), "mean 7.00 ms, median 7.00, p95 7.00");
}

// The brackets hold the smallest and the largest value, which must come from the sorted values and
// not from the first and last given.
TEST(BenchmarkReports, TimingSummaryIsTheUpperMedianWithTheRange) {
    EXPECT_EQ(timingSummary({3.0, 1.0, 2.0}), "2.00 ms [1.00-3.00]");
    EXPECT_EQ(timingSummary({}), "0.00 ms [0.00-0.00]");
    EXPECT_EQ(timingSummary({40.0, 10.0, 30.0, 20.0}), "30.00 ms [10.00-40.00]");
    EXPECT_EQ(upperMedian({10.0, 20.0, 30.0, 40.0}), 30.0);
    // Sorted this is 0, 0, 2.5, whose middle is 0. Taking the middle of the unsorted list would
    // give 2.5.
    EXPECT_EQ(upperMedian({0.0, 2.5, 0.0}), 0.0) << "steps that uploaded nothing count as 0";
    EXPECT_EQ(upperMedian({}), 0.0);
}

// Step i of n has the value from + (to - from) * i / (n - 1), so both ends are reached: 7 steps
// from 0 to 1 go 0, 1/6, 2/6 and on to 1.
TEST(BenchmarkReports, DragValuesRunFromFromToToAndFewStepsSetOnlyTo) {
    for (int i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ(dragStepValue(0.0, 1.0, 7, i), double(i) / 6.0) << i;
    // Compared exactly, unlike the steps between: a drag has to end on the very value asked for,
    // with no rounding left over.
    EXPECT_EQ(dragStepValue(0.0, 1.0, 7, 6), 1.0);
    EXPECT_EQ(dragStepValue(0.25, 0.75, 2, 0), 0.25);
    EXPECT_EQ(dragStepValue(0.25, 0.75, 2, 1), 0.75);
    // With one step or fewer, n - 1 is zero or negative and cannot divide the range, so the end
    // value is used.
    for (int steps : {1, 0, -3})
        EXPECT_EQ(dragStepValue(0.25, 0.75, steps, 0), 0.75) << steps;
}

TEST(BenchmarkReports, TheStrokeLineSortsTheDabsOnceAndMarksPartialUploads) {
    StrokeBenchmark stroke;
    stroke.tool = QStringLiteral("comb");
    stroke.lookdev = true;
    stroke.pressMs = 7.5;
    stroke.pressEvaluateMs = 2.25;
    // Out of order on purpose: sorted 1, 2, 3, 5, which gives the median 3.00 and the range
    // 1.00-5.00 in the line.
    stroke.dabMs = {5.0, 1.0, 3.0, 2.0};
    // A count of its own, not derived from dabMs: the second line below still says 2 drawn by the
    // GPU with 0 dabs.
    stroke.gpuDrawn = 2;
    stroke.releaseAndViewMs = 12.25;
    stroke.releaseEvaluateMs = 4.5;
    stroke.uploadStrands = 1500;
    stroke.uploadMs = 0.5;
    EXPECT_EQ(strokeBenchmarkLine(stroke),
              "Velloran: benchmark stroke (comb, lookdev): press 7.50 ms to the drawn frame "
              "(evaluate 2.25); 4 dabs, median 3.00 ms [1.00-5.00] to the drawn frame (2 drawn by "
              "the GPU); release + full view 12.25 ms (evaluate 4.50); the last upload: 1500 "
              "strands in 0.50 ms\n");
    // The second line differs in three places: "(partial)" after the strands, "lines" for
    // "lookdev", and zeros for the dabs once their list is empty. The other figures must stay as
    // they were.
    stroke.uploadPartial = true;
    stroke.lookdev = false;
    stroke.dabMs.clear();
    EXPECT_EQ(strokeBenchmarkLine(stroke),
              "Velloran: benchmark stroke (comb, lines): press 7.50 ms to the drawn frame "
              "(evaluate 2.25); 0 dabs, median 0.00 ms [0.00-0.00] to the drawn frame (2 drawn by "
              "the GPU); release + full view 12.25 ms (evaluate 4.50); the last upload: 1500 "
              "strands (partial) in 0.50 ms\n");
}

TEST(BenchmarkReports, TheDragAndOrbitLinesKeepADecimalPointInAnyLocale) {
    // The program resets LC_NUMERIC; tests and other hosts may not.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // If the German locale is not installed, setlocale() returns null and changes nothing; the
    // expectations then hold under the locale already set, but show nothing about the decimal
    // comma.
    DragBenchmark drag;
    drag.node = QStringLiteral("noise");
    drag.param = QStringLiteral("amplitude");
    drag.gpu = false;
    // Each list has four values in rising order, so the figure printed is the third: 30.00 in
    // total, 3.00 for the evaluation, 2.50 for the graph and 0.50 for the landing. The upload
    // shows 0.00, as its third value is still 0.
    drag.totalMs = {10.0, 20.0, 30.0, 40.0};
    drag.evaluateMs = {1.0, 2.0, 3.0, 4.0};
    drag.graphMs = {0.5, 1.5, 2.5, 3.0};
    drag.landingMs = {0.5, 0.5, 0.5, 1.0};
    drag.drawMs = {5.0, 6.0, 7.0, 8.0};
    drag.uploadMs = {0.0, 0.0, 0.0, 0.5};
    // 2.125 is exact in binary and so a true tie between 2.12 and 2.13. The line rounds it up to
    // 2.13; a formatter that rounds ties to even would print 2.12.
    drag.releaseMs = 2.125;
    EXPECT_EQ(dragBenchmarkLine(drag),
              "Velloran: benchmark drag noise.amplitude CPU: median 30.00 ms to the drawn frame "
              "(evaluate 3.00: the graph 2.50, the landing and display frame 0.50; draw 7.00, of "
              "it the upload's CPU side 0.00), release 2.13 ms\n");
    // The rate is passed in beside the frames and seconds; here they agree, 60 / 1.5 = 40.0.
    EXPECT_EQ(orbitBenchmarkLine(60, 1280, 720, 1.5, 40.0, true, 0.0),
              "Velloran: benchmark orbit: 60 frames at 1280x720 in 1.50 s: 40.0 fps (lookdev; GPU "
              "0.00 ms a frame)\n");
    // The locale belongs to the whole process, so a German one left behind would reach the tests
    // that run after this one.
    if (german)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(BenchmarkReports, LatencySummariesTakeTheUpperMedianTheNearestRankAndTheLargest) {
    struct Case {
        std::vector<double> values;
        double median, p95, max;
    };
    // Filled from 100 down to 1, so a summary that forgot to sort would not find 51 and 96 at
    // their ranks.
    std::vector<double> hundred;
    for (int k = 100; k >= 1; --k)
        hundred.push_back(double(k));
    for (const Case& c :
         {Case{{}, 0.0, 0.0, 0.0}, Case{{7.0}, 7.0, 7.0, 7.0},
          Case{{9.0, 1.0, 4.0, 2.0}, 4.0, 9.0, 9.0}, Case{hundred, 51.0, 96.0, 100.0}}) {
        // The four cases have different sizes (0, 1, 4 and 100), so the size is enough to tell
        // which one failed.
        SCOPED_TRACE(c.values.size());
        const LatencySummary s = latencySummary(c.values);
        // Exact comparison works because the figures are picked from the samples and not
        // interpolated: of 1, 2, 4, 9 the median is the third value, 4, and p95 is 9.
        EXPECT_EQ(s.median, c.median);
        EXPECT_EQ(s.p95, c.p95);
        EXPECT_EQ(s.max, c.max);
        EXPECT_EQ(s.count, c.values.size());
    }
}

TEST(BenchmarkReports, TheAnsweringLineNamesEachPhaseInTheCLocale) {
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    AnsweringBenchmark run;
    run.lookdev = true;
    run.width = 1440;
    run.height = 900;
    run.strands = 17684;
    // Sorted 2, 4, 30.24, 61: the upper median 30.24 is printed as 30.2, and with so few events
    // p95 and the maximum are the same 61.0.
    run.refiningLatencyMs = {2.0, 30.24, 4.0, 61.0};
    run.dragLatencyMs = {12.0};
    run.firstFrameSeconds = 2.46;
    run.firstPaintMs = 146.04;
    run.refiningStallMs = 44.0;
    run.longestStallMs = 1873.44;
    // The orbit's rate is worked out in the line: 30 frames in 3.0 s are 10.0 fps.
    run.orbitFrames = 30;
    run.orbitSeconds = 3.0;
    run.converged = true;
    run.convergedAfterSeconds = 81.26;
    // CPU seconds are printed with two decimals where the other times have one, so 0.014 shows as
    // 0.01 and not as 0.0.
    run.idleCpuSeconds = 0.014;
    run.idleSeconds = 10.0;
    EXPECT_EQ(answeringBenchmarkLine(run),
              "benchmark answering (lookdev, 1440x900, 17684 strands): the first sample "
              "after 2.5 s; input while refining median 30.2 ms, p95 61.0, max 61.0 (4 events); "
              "while a drag evaluates median 12.0 ms, p95 12.0, max 12.0 (1 events); the window's "
              "first paint 146.0 ms, then the longest UI stall 1873.4 ms (44.0 while refining); "
              "orbit 10.0 fps; converged after 81.3 s, "
              "then 0.01 CPU s in 10.0 s idle");
    // The 81.26 s set above stay and are now read as the time waited in vain: "not converged after
    // 81.3 s".
    run.converged = false;
    // No orbit time must give 0.0 fps and not a division by zero.
    run.orbitSeconds = 0.0;
    run.dragLatencyMs.clear();
    // More strands evaluated than shown adds "shown of 270067"; in the first line, where this
    // field was left alone, the shown count stands by itself.
    run.evaluatedStrands = 270067;
    const QString unconverged = answeringBenchmarkLine(run);
    EXPECT_TRUE(unconverged.startsWith(
        QStringLiteral("benchmark answering (lookdev, 1440x900, 17684 strands shown of 270067): ")))
        << unconverged.toStdString();
    EXPECT_TRUE(unconverged.contains(QStringLiteral("orbit 0.0 fps; not converged after 81.3 s")))
        << unconverged.toStdString();
    EXPECT_TRUE(unconverged.contains(QStringLiteral("median 0.0 ms, p95 0.0, max 0.0 (0 events)")))
        << unconverged.toStdString();
    if (german)
        std::setlocale(LC_NUMERIC, "C");
}

// A run of `frames` measured frames: frame k took 10 + k ms between frames (the last the
// slowest), its step 100 + k ms, its render 1 ms.
LiveBenchmarkState filledState(int frames) {
    LiveBenchmarkState state;
    // A step is booked for warm-up frames too, while the other lists hold measured frames alone.
    // handlerMs is therefore longer by liveWarmUpSteps, and measured frame k has its step at index
    // liveWarmUpSteps + k.
    for (std::size_t i = 0; i < liveWarmUpSteps; ++i)
        state.handlerMs.push_back(0.5);
    for (int k = 0; k < frames; ++k) {
        state.intervals.push_back(10.0 + k);
        state.handlerMs.push_back(100.0 + k);
        state.renderMs.push_back(1.0);
        state.evaluateMs.push_back(2.0);
        state.dabMs.push_back(3.0);
        state.gpuMs.push_back(0.0);
    }
    return state;
}

// The 20 frames in the heading come from here and not from the state's lists, so a report on six
// filled frames still begins "orbit 20 frames". The last value is the release time, 0.34, printed
// as 0.3 ms.
const LiveBenchmarkRun orbitRun{QStringLiteral("orbit"),  20,   1280.0,    720.0,
                                QStringLiteral("OpenGL"), 1500, QString(), 0.34};

// Counts the entries of the slowest-frames list by a piece of text that occurs once in each of
// them.
int slowFrames(const QString& report) { return int(report.count(QStringLiteral(" ms (handler"))); }

TEST(BenchmarkReports, TheLiveReportListsTheFiveSlowestFramesWithTheirSteps) {
    const QString four = liveBenchmarkReport(filledState(4), orbitRun);
    EXPECT_EQ(slowFrames(four), 4);
    // The rest is the interval less the step and the render: 13 - 103 - 1 = -91. It may be
    // negative, since the filled steps are longer than the intervals. The step 103 also shows that
    // the warm-up entries were skipped.
    EXPECT_TRUE(four.contains(u"slowest: frame 3: 13.0 ms (handler 103.0, render 1.0, the rest "
                              u"-91.0), frame 2: 12.0 ms"))
        << four.toStdString();
    // Intervals 10 to 15: the mean is 75 / 6 = 12.50, the upper median 13 and p95 15. Frame 0,
    // with 10 ms, is the one that drops out of the five.
    const QString six = liveBenchmarkReport(filledState(6), orbitRun);
    EXPECT_EQ(slowFrames(six), 5);
    EXPECT_FALSE(six.contains(u"frame 0:")) << "the fastest frame is left out";
    EXPECT_TRUE(six.startsWith(u"orbit 20 frames at 1280x720 (OpenGL): between frames mean "
                               u"12.50 ms, median 13.00, p95 15.00; input handling "))
        << six.toStdString();
    EXPECT_TRUE(six.endsWith(u"; evaluate mean 2.00 ms, median 2.00, p95 2.00; dab mean 3.00 ms, "
                             u"median 3.00, p95 3.00; GPU mean 0.00 ms, median 0.00, p95 0.00; "
                             u"1500 strands shown, the GPU preview ran in 0 frames; release 0.3 "
                             u"ms"))
        << six.toStdString();
}

TEST(BenchmarkReports, OneMeasuredFrameSummarisesElevenSteps) {
    const QString one = liveBenchmarkReport(filledState(1), orbitRun);
    EXPECT_TRUE(one.contains(u"between frames mean 10.00 ms, median 10.00, p95 10.00;"));
    // The input handling summary does include the warm-up: (10 * 0.5 + 100) / 11 = 9.55, with the
    // sixth of the eleven sorted values, 0.5, as the median and the largest as p95.
    EXPECT_TRUE(one.contains(u"input handling mean 9.55 ms, median 0.50, p95 100.00;"))
        << "ten warm-up steps and the measured one: " << one.toStdString();
}

TEST(BenchmarkReports, TheOffThreadPartNeedsTwoHairUpdates) {
    LiveBenchmarkState state = filledState(3);
    LiveBenchmarkRun run = orbitRun;
    run.cpuStrokeReason = QStringLiteral("no plan");
    // One update has no time between updates to summarise, so the whole part is left out, though
    // the worker's and the landing's times are there.
    state.updateTimes = {5.0};
    state.workerDabMs = {4.0};
    state.landingMs = {1.0};
    const QString once = liveBenchmarkReport(state, run);
    EXPECT_FALSE(once.contains(u"dabs off the UI thread"));
    EXPECT_TRUE(once.contains(u"in 0 frames (the stroke on the CPU: no plan); release"));
    // Three times make two gaps, 7 and 9 ms: mean 8.00, and the upper of the two, 9.00, for both
    // median and p95. The worker's mean is 14 / 3 = 4.67.
    state.updateTimes = {5.0, 12.0, 21.0};
    state.workerDabMs = {4.0, 4.0, 6.0};
    state.landingMs = {1.0, 1.0, 1.0};
    EXPECT_TRUE(liveBenchmarkReport(state, run)
                    .endsWith(u"; dabs off the UI thread: the hair updated 3 times (between "
                              u"updates mean 8.00 ms, median 9.00, p95 9.00), the worker's dab "
                              u"mean 4.67 ms, median 4.00, p95 6.00, its landing on the UI thread "
                              u"mean 1.00 ms, median 1.00, p95 1.00"));
}

TEST(BenchmarkReports, TheAfterReleaseTextNamesTheCommitAndTheLongestStall) {
    // Without a commit the 9.0 set in the landing must not appear; the stall is still told, with
    // 3.24 printed as 3.2.
    EXPECT_EQ(afterReleaseText(ReleaseLanding{false, 9.0, 0.0, false, 0.0}, 3.24),
              "; after the release: no commit off the UI thread, the longest UI stall 3.2 ms");
    // In order, the values are: landed, the time since the commit started, the time since the
    // release, drawn, and the time from release to drawing. 44.25 is an exact tie and is rounded
    // up to 44.3.
    EXPECT_EQ(afterReleaseText(ReleaseLanding{true, 41.06, 44.25, true, 80.04}, 12.0),
              "; after the release: the commit landed 41.1 ms after it started, 44.3 ms after "
              "the release, and was drawn 80.0 ms after the release, the longest UI stall 12.0 "
              "ms");
    // With the drawn flag off, words replace the drawing time, so its 0.0 is never shown as a
    // measurement.
    EXPECT_EQ(afterReleaseText(ReleaseLanding{true, 41.06, 44.25, false, 0.0}, 12.0),
              "; after the release: the commit landed 41.1 ms after it started, 44.3 ms after "
              "the release, and was not drawn in the watch, the longest UI stall 12.0 ms");
}

TEST(BenchmarkReports, AStrokesLineSaysWhenItsFirstHairUpdateWasDrawn) {
    LiveBenchmarkRun run = orbitRun;
    run.mode = QStringLiteral("stroke");
    LiveBenchmarkState state = filledState(2);
    // The mode is already "stroke", so it is the missing press that leaves the sentence out.
    EXPECT_FALSE(liveBenchmarkReport(state, run).contains(u"hair update")) << "no press";
    state.pressed = true;
    // A press without a timed update is stated outright, so it cannot be taken for an update after
    // 0 ms.
    EXPECT_TRUE(liveBenchmarkReport(state, run)
                    .endsWith(u"; release 0.3 ms; no hair update drawn in the stroke's frames"));
    state.firstUpdateMs = 123.456;
    EXPECT_TRUE(liveBenchmarkReport(state, run)
                    .endsWith(u"; release 0.3 ms; the first hair update drawn 123.5 ms after the "
                              u"press"));
}

TEST(BenchmarkReports, TheLiveLineCountsTheShownStrandsOfThoseEvaluated) {
    // An evaluated count of 0 means none was given, and an equal count means nothing was thinned
    // out; both print the shown count alone. "of" appears when the counts differ.
    const struct {
        std::size_t shown;
        std::size_t evaluated;
        const char16_t* text;
    } cases[] = {
        {1500, 0, u"; 1500 strands shown, the GPU"},
        {1500, 1500, u"; 1500 strands shown, the GPU"},
        {349914, 999740, u"; 349914 of 999740 strands shown, the GPU"},
    };
    for (const auto& c : cases) {
        LiveBenchmarkRun run = orbitRun;
        run.strands = c.shown;
        run.evaluatedStrands = c.evaluated;
        const QString text = liveBenchmarkReport(filledState(1), run);
        EXPECT_TRUE(text.contains(QStringView(c.text))) << text.toStdString();
    }
}

} // namespace
} // namespace velloran::app
