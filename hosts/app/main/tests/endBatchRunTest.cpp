/*
 * Drives whole runs against the fake window and checks how a batch run ends: the exit code, the
 * printed lines, the render it asks for and the file it writes. The fake's fixed timings, backend
 * name and 16x16 image make nearly all of the output predictable. Failures are provoked by a null
 * image, a missing folder and a file that cannot be replaced.
 */
#include "runFake.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(endBatchRun, PrintsTheCameraAndTheBenchmarkLine) {
    const FakeRun run = runFake({"--size", "8x8", "--benchmark", "3"});
    EXPECT_EQ(run.code, 0);
    // The 8x8 asked for is rendered at 16x16, and the last argument says that no lookdev draw
    // calls were requested.
    EXPECT_EQ(lines(run.callsOf("renderOffscreen")), "renderOffscreen(16x16, 3, false)");
    const QStringList printed = run.results.split('\n');
    // Two lines that each end in a newline split into three parts, the last one empty. Fatal, as
    // the parts are indexed below.
    ASSERT_EQ(printed.size(), 3) << run.results.toStdString();
    EXPECT_EQ(printed[0], "Velloran: camera eye 0 0 5 target 0 0 0 fov 40");
    // The size as given, not raised to 16.
    const QRegularExpression benchmark(
        R"(^Velloran: 3 frames at 8x8 on Fake: 2\.50 ms/frame \(GPU 1\.25 ms\); )"
        R"(creation \(open, evaluate\) \d+\.\d ms, the first frame 12\.0 ms$)");
    EXPECT_TRUE(benchmark.match(printed[1]).hasMatch()) << printed[1].toStdString();
    EXPECT_EQ(printed[2], "");
    EXPECT_EQ(run.messages, "");
    EXPECT_FALSE(run.shown);
}

TEST(endBatchRun, WritesTheScreenshot) {
    QTemporaryDir folder;
    const QString path = folder.filePath("s.png");
    // Zero frames still render one, as the picture needs it.
    const FakeRun run = runFake({"--screenshot", path, "--frames", "0"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(lines(run.callsOf("renderOffscreen")), "renderOffscreen(1280x720, 1, false)");
    EXPECT_EQ(run.results.toStdString(),
              "Velloran: camera eye 0 0 5 target 0 0 0 fov 40\nVelloran: wrote " +
                  path.toStdString() + " (16x16, 1 frame, 2.50 ms/frame on Fake)\n");
    // Read back from the disk. The size is that of the fake's image, not the 1280x720 asked for.
    EXPECT_EQ(QImageReader(path).size(), QSize(16, 16));

    // A screenshot and a benchmark together share one render of the benchmark's 10 frames, and
    // both lines are printed from it.
    const FakeRun both = runFake({"--screenshot", path, "--benchmark", "10"});
    EXPECT_EQ(both.code, 0);
    EXPECT_EQ(lines(both.callsOf("renderOffscreen")), "renderOffscreen(1280x720, 10, false)");
    EXPECT_TRUE(both.results.contains("Velloran: 10 frames at 1280x720 on Fake"));
    EXPECT_TRUE(both.results.contains("(16x16, 10 frames, 2.50 ms/frame on Fake)"));
}

TEST(endBatchRun, FailsWithoutPixelsOrAWritablePath) {
    QTemporaryDir folder;
    const FakeRun empty = runFake({"--screenshot", folder.filePath("s.png")},
                                  [](FakeRunWindow& w) { w.offscreenImage = QImage(); });
    EXPECT_EQ(empty.code, 1);
    EXPECT_EQ(empty.messages, "Velloran: no pixels to write (Fake)\n");
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("s.png")));

    // The folder does not exist, and a screenshot does not make it: the run fails with 1.
    const QString unwritable = folder.filePath("missing/s.png");
    const FakeRun failed = runFake({"--screenshot", unwritable});
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.messages.toStdString(),
              "Velloran: could not write " + unwritable.toStdString() + "\n");
}

TEST(endBatchRun, AScreenshotThatCannotBeWrittenLeavesTheFileItWouldReplace) {
    QTemporaryDir folder;
    const QString path = folder.filePath("s.png");
    const FakeRun failed = runOverAnOldFileOnAFullDisk(path, {"--screenshot", path});
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.messages.toStdString(),
              "Velloran: could not write " + path.toStdString() + "\n");
    expectTheOldFileAloneKept(path);
}

// With steps but no screenshot or benchmark, a batch run succeeds without rendering, asking for
// the camera or printing a result.
TEST(endBatchRun, StepsAloneRenderNothing) {
    const FakeRun run = runFake({"--draw-dabs", "--export-alembic", "a.abc"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.callsOf("renderOffscreen").isEmpty());
    EXPECT_TRUE(run.callsOf("cameraDescription").isEmpty());
    EXPECT_EQ(run.results, "");
    EXPECT_FALSE(run.shown);
}

} // namespace
} // namespace velloran::app
