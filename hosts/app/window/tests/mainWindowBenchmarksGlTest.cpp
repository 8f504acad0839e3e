// The stroke, drag and orbit benchmarks drawn offscreen, on the fixture groom (with a Noise
// node "noise" for the drags).
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace velloran::app {
namespace {

// Searches anywhere in the text, so a pattern that must start the output needs its own ^.
bool containsMatch(const std::string& text, const QString& pattern) {
    return QRegularExpression(pattern).match(QString::fromStdString(text)).hasMatch();
}

double amplitude(const MainWindow& window) {
    return window.document()->paramValue("noise", "amplitude").get<double>();
}

class MainWindowDragBenchmark : public testing::Test {
protected:
    // Runs before each drag and orbit test. The starting amplitude is read from the document after
    // the groom is in, so the undo checks compare with the value the groom really had and not with
    // a number repeated here.
    void SetUp() override {
        // The line drawing: the look-dev frames cost seconds each on a software device.
        window.setLookdev(false);
        window.setDocument(windowtest::noiseGroom());
        window.frameAll();
        start = amplitude(window);
    }

    MainWindow window;
    double start = 0.0;
};

TEST_F(MainWindowDragBenchmark, ADragEndsAtToWithOneUndoStepBackToTheStart) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(window.benchmarkDrag("noise", "amplitude", 0.0, 1.0, 7, QSize(160, 120)))
        << window.lastMessage().toStdString();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(containsMatch(out, R"(benchmark drag noise\.amplitude (GPU|CPU): )"
                                   R"(median [0-9.]+ ms to the drawn frame)"))
        << out;
    EXPECT_TRUE(window.lastMessage().startsWith(u"Drag noise.amplitude 0..1 (7 steps, "))
        << window.lastMessage().toStdString();
    // Compared exactly: the last of the seven steps has to land on the end value itself, with no
    // rounding left from adding up sixths.
    EXPECT_EQ(amplitude(window), 1.0);
    ASSERT_EQ(window.document()->undoSteps().size(), 1u);
    // One undo takes back all seven values. It returns to the groom's own amplitude, which need
    // not be the 0.0 the drag started from.
    window.undo();
    EXPECT_EQ(amplitude(window), start);
}

// Covers a known node with an unknown parameter and an unknown node with a known parameter. Both
// get the same message, and neither may leave an undo step behind.
TEST_F(MainWindowDragBenchmark, WhatIsNoNumberIsNotDragged) {
    const struct {
        const char* node;
        const char* param;
    } cases[] = {{"noise", "foo"}, {"nosuchnode", "amplitude"}};
    for (const auto& c : cases) {
        const QString node = QString::fromLatin1(c.node);
        const QString param = QString::fromLatin1(c.param);
        EXPECT_FALSE(window.benchmarkDrag(node, param, 0.0, 1.0, 3, QSize(160, 120)));
        EXPECT_EQ(window.lastMessage(),
                  QStringLiteral("%1.%2 is not a number to drag").arg(node, param));
    }
    EXPECT_EQ(window.document()->undoSteps().size(), 0u);
}

TEST_F(MainWindowDragBenchmark, ARefusalPartWayLeavesOneStepBackToTheStart) {
    // The hook is asked before a step's value is set; an empty string lets the step through, and
    // other text stops the drag and becomes the reason in the message.
    window.setDragStepRefusal(
        [](int step) { return step == 3 ? std::string("the value is locked") : std::string(); });
    testing::internal::CaptureStdout();
    EXPECT_FALSE(window.benchmarkDrag("noise", "amplitude", 0.5, 1.5, 7, QSize(160, 120)));
    // A drag that was cut short has no meaningful median, so no benchmark line may be printed for
    // it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(window.lastMessage(), "Cannot drag noise.amplitude: the value is locked");
    // Seven steps from 0.5 to 1.5 lie 1/6 apart and count from 0: step 0 sets 0.5, step 1 about
    // 0.667, step 2 about 0.833. Step 3 is refused, so step 2's value remains.
    EXPECT_DOUBLE_EQ(amplitude(window), 0.5 + 2.0 / 6.0) << "the earlier steps' values stay";
    ASSERT_EQ(window.document()->undoSteps().size(), 1u);
    window.undo();
    EXPECT_EQ(amplitude(window), start);
}

TEST(MainWindowStrokeBenchmark, DrawnDabsPrintTheStrokeBenchmarkWithADecimalPoint) {
    MainWindow window;
    window.setLookdev(false);
    window.setDocument(windowtest::fixtureGroom());
    window.frameAll();
    for (const char* setting : {"mode=comb", "maskbyscalp=off", "radius=200"})
        ASSERT_TRUE(window.setBrushSetting(QString::fromLatin1(setting)));
    // Across the middle of the 160 x 120 view.
    std::vector<QPointF> points;
    // Gives x = 68, 74, 80, 86 and 92 at y = 60, centred on the view's middle (80, 60), where the
    // framed groom is.
    for (int i = 0; i < 5; ++i)
        points.emplace_back(68.0 + 6.0 * i, 60.0);
    // German writes a decimal comma, which the [0-9.]+ patterns below would not match in "1,5 ms".
    // If the locale is not installed, setlocale returns null and changes nothing, and the test
    // runs on in the current one.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    testing::internal::CaptureStdout();
    const bool committed = window.applyStroke(points, QSize(160, 120), false, false, true);
    const std::string out = testing::internal::GetCapturedStdout();
    // Put back before the first assertion that can leave the test, since the locale belongs to the
    // whole process and would carry over into later tests.
    if (german)
        std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(committed) << window.lastMessage().toStdString();
    EXPECT_TRUE(containsMatch(
        out, R"(^Velloran: benchmark stroke \(comb, (lookdev|lines)\): press [0-9.]+ )"
             R"(ms to the drawn frame \(evaluate [0-9.]+\); [0-9]+ dabs, median [0-9.]+ ms )"
             R"(\[[0-9.]+-[0-9.]+\].*; release \+ full view [0-9.]+ ms \(evaluate [0-9.]+\);)"))
        << out;
    EXPECT_EQ(window.document()->undoSteps().size(), 1u);
}

// Needs a window without a document, so it cannot use the fixture, whose SetUp opens one. It has a
// suite name of its own because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(MainWindowDragBenchmarkRefusals, WithoutAGroomNothingIsDragged) {
    MainWindow window;
    EXPECT_FALSE(window.benchmarkDrag("noise", "amplitude", 0.0, 1.0, 3, QSize(160, 120)));
    EXPECT_EQ(window.lastMessage(), "No groom open to drag noise.amplitude");
}

TEST_F(MainWindowDragBenchmark, AnOrbitTurnsTheCameraSixDegreesAFrame) {
    OrbitCamera& camera = window.viewport()->camera();
    const float yaw = camera.yaw;
    testing::internal::CaptureStdout();
    EXPECT_GT(window.benchmarkOrbit(QSize(160, 120), 60), 0.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(containsMatch(out,
                              R"(benchmark orbit: 60 frames at 160x120 in [0-9.]+ s: [0-9.]+ fps )"
                              R"(\((lookdev|lines); GPU [0-9.]+ ms a frame\))"))
        << out;
    // 60 frames of 6 degrees make 360. The remainder folds the difference into -180 to 180, so it
    // does not matter whether the camera wraps its yaw; the short runs below pin down the angle of
    // a single frame.
    EXPECT_NEAR(std::remainder(camera.yaw - yaw, 360.0f), 0.0f, 1e-3f) << "a full turn";

    // Zero frames are drawn as one, so the turns expected are 6, 6 and 12 degrees. Each run starts
    // from the yaw the last one left, which is why it is read again every time.
    for (const int frames : {0, 1, 2}) {
        const float before = camera.yaw;
        testing::internal::CaptureStdout();
        window.benchmarkOrbit(QSize(160, 120), frames);
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_NE(line.find(frames == 0 ? "orbit: 1 frames" : "orbit: "), std::string::npos);
        EXPECT_NE(line.find("GPU 0.00 ms a frame"), std::string::npos)
            << "only frames from the third count: " << line;
        EXPECT_NEAR(std::remainder(camera.yaw - before - 6.0f * std::max(frames, 1), 360.0f), 0.0f,
                    1e-3f)
            << frames;
    }
}

} // namespace
} // namespace velloran::app
