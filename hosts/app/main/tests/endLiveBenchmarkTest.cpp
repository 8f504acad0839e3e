/*
 * Checks the ending that waits for a live benchmark: its summary is printed, its silence ends in a
 * failure, and it takes precedence over the screenshot endings. Whole runs go through runFake; the
 * silent case calls the ending directly. The fake reports from the event loop, and only when the
 * test has set a summary.
 */
#include "app/main/endLiveBenchmark.h"

#include "app/main/RunOptions.h"
#include "runFake.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(endLiveBenchmark, PrintsTheSummaryItReports) {
    const FakeRun run = runFake({"--live-benchmark", "5", "--live-mode", "stroke", "--ui-graph"},
                                [](FakeRunWindow& w) { w.liveSummary = "live stroke: 5 rounds"; });
    // The zero code comes from the summary having arrived: the fake posts it and the event loop
    // delivers it.
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.results, "Velloran: live stroke: 5 rounds\n");
    EXPECT_EQ(lines(run.callsOf("benchmarkLive")), "benchmarkLive(5, stroke)");
    EXPECT_EQ(lines(run.callsOf("setGraphVisible")), "setGraphVisible(true)");
    EXPECT_TRUE(run.shown);
}

TEST(endLiveBenchmark, ANeverReportedBenchmarkFailsAfterTheWatchdog) {
    RunOptions options;
    options.liveBenchmark = 4;
    FakeRunWindow window;
    Printed printed;
    // Called directly to pass a limit of 50 ms, which the message gives as 0.05 s. No summary is
    // set, so the wait can end only by that limit.
    const int code = endLiveBenchmark(window, options, printed.output(), 50);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed.results, "");
    EXPECT_EQ(printed.messages, "Velloran: the live benchmark did not report within 0.05 s\n");
    // The whole list is one call, with "orbit" as the mode of options that name none.
    EXPECT_EQ(lines(window.calls), "benchmarkLive(4, orbit)");
}

TEST(endLiveBenchmark, WinsOverTheOtherEndingsAndShowsItsWindow) {
    QTemporaryDir folder;
    const QString shot = folder.filePath("s.png");
    const QString uiShot = folder.filePath("u.png");
    const FakeRun run = runFake({"--live-benchmark", "2", "--screenshot", shot, "--ui-screenshot",
                                 uiShot, "--ui-mode", "look", "--ui-panel", "brush", "--ui-graph"},
                                [](FakeRunWindow& w) {
                                    w.liveSummary = "live orbit";
                                    // A picture is ready, so a capture could have succeeded: the
                                    // missing file below shows that none was asked for.
                                    w.picture = QImage(4, 4, QImage::Format_RGB32);
                                });
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.results, "Velloran: live orbit\n");
    // Shown, though the --screenshot path makes it a batch run.
    EXPECT_TRUE(run.shown);
    EXPECT_TRUE(run.callsOf("renderOffscreen").isEmpty());
    EXPECT_TRUE(run.callsOf("captureWindow").isEmpty());
    // The panel belongs to the interface screenshot and is left out, while the mode and the graph
    // below still apply.
    EXPECT_TRUE(run.callsOf("showSidePanel").isEmpty());
    EXPECT_EQ(lines(run.callsOf("showMode")), "showMode(look)");
    EXPECT_EQ(lines(run.callsOf("setGraphVisible")), "setGraphVisible(true)");
    EXPECT_FALSE(QFileInfo::exists(shot));
    EXPECT_FALSE(QFileInfo::exists(uiShot));
}

} // namespace
} // namespace velloran::app
