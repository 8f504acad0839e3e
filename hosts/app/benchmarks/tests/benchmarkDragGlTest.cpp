// The drag benchmark drawn offscreen, on the fixture groom with a Noise node "noise".
#include "../../ui/tests/qtPrinters.h"
#include "../../window/tests/windowFixtures.h"
#include "app/benchmarks/benchmarkDrag.h"
#include "app/document/GroomDocument.h"
#include "app/window/MainWindow.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace velloran::app {
namespace {

// Searches anywhere in the text unless the pattern has anchors, so other output around the line
// does no harm.
bool containsMatch(const std::string& text, const QString& pattern) {
    return QRegularExpression(pattern).match(QString::fromStdString(text)).hasMatch();
}

double amplitude(const MainWindow& window) {
    return window.document()->paramValue("noise", "amplitude").get<double>();
}

class BenchmarkDrag : public testing::Test {
protected:
    void SetUp() override {
        // The line drawing: the look-dev frames cost seconds each on a software device.
        window.parts().viewSettings.setLookdev(false);
        window.setDocument(windowtest::noiseGroom());
        window.frameAll();
        // Read after the document is set, since the value lives in the document; the undo tests
        // compare with it.
        start = amplitude(window);
    }

    MainWindow window;
    double start = 0.0;
};

TEST_F(BenchmarkDrag, ADragEndsAtToWithOneUndoStepBackToTheStart) {
    // The timing line goes to standard output while the outcome goes to the window's message, so
    // the two are checked separately.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(benchmarkDrag(window, "noise", "amplitude", 0.0, 1.0, 7, QSize(160, 120)))
        << window.lastMessage().toStdString();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(containsMatch(out, R"(benchmark drag noise\.amplitude (GPU|CPU): )"
                                   R"(median [0-9.]+ ms to the drawn frame)"))
        << out;
    EXPECT_TRUE(window.lastMessage().startsWith(u"Drag noise.amplitude 0..1 (7 steps, "))
        << window.lastMessage().toStdString();
    // Seven steps from 0 to 1 end on exactly 1.0, not on a rounded neighbour.
    EXPECT_EQ(amplitude(window), 1.0);
    // The seven values are merged into one undo step, so a single undo must skip the values
    // between and restore the one from before the drag.
    ASSERT_EQ(window.document()->undoSteps().size(), 1u);
    window.undo();
    EXPECT_EQ(amplitude(window), start);
}

TEST_F(BenchmarkDrag, WhatIsNoNumberIsNotDragged) {
    // A known node with an unknown parameter, then an unknown node: both give the same message.
    const struct {
        const char* node;
        const char* param;
    } cases[] = {{"noise", "foo"}, {"nosuchnode", "amplitude"}};
    for (const auto& c : cases) {
        const QString node = QString::fromLatin1(c.node);
        const QString param = QString::fromLatin1(c.param);
        EXPECT_FALSE(benchmarkDrag(window, node, param, 0.0, 1.0, 3, QSize(160, 120)));
        EXPECT_EQ(window.lastMessage(),
                  QStringLiteral("%1.%2 is not a number to drag").arg(node, param));
    }
    // The refusal comes before any edit, so there is nothing to undo.
    EXPECT_EQ(window.document()->undoSteps().size(), 0u);
}

TEST_F(BenchmarkDrag, ARefusalPartWayLeavesOneStepBackToTheStart) {
    // The document refuses the first edit asked for once the drag set step 2's value: step
    // 3's, as its own gate would.
    GroomDocument& document = *window.document();
    // Step 2 of 7 over a range of 1.0 starting at 0.5: 0.5 + 2 / 6, about 0.8333.
    const double stepTwo = 0.5 + 2.0 / 6.0;
    bool refused = false;
    // A copy, so that the replacement can pass other questions on to the old gate and the old gate
    // can be put back at the end.
    const std::function<std::string()> gate = document.editRefusal;
    document.editRefusal = [&] {
        // Refuses once. Without the flag, later edits asked for at this value, the undo among them
        // if it asks the gate, could be refused as well.
        if (!refused && std::abs(amplitude(window) - stepTwo) < 1e-12) {
            refused = true;
            return std::string("the value is locked");
        }
        return gate();
    };
    testing::internal::CaptureStdout();
    EXPECT_FALSE(benchmarkDrag(window, "noise", "amplitude", 0.5, 1.5, 7, QSize(160, 120)));
    // A drag that broke off has no timings worth printing, so the line is left out altogether.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(window.lastMessage(), "Cannot drag noise.amplitude: the value is locked");
    EXPECT_DOUBLE_EQ(amplitude(window), stepTwo) << "the earlier steps' values stay";
    // The values set before the refusal are still closed into one undo step, so the user can get
    // back to the start.
    ASSERT_EQ(window.document()->undoSteps().size(), 1u);
    window.undo();
    EXPECT_EQ(amplitude(window), start);
    // The replacement refers to local variables, so it must not stay in the document once this
    // test returns.
    document.editRefusal = gate;
}

// No fixture here, because its SetUp() would open a groom.
TEST(BenchmarkDragRefusals, WithoutAGroomNothingIsDragged) {
    MainWindow window;
    EXPECT_FALSE(benchmarkDrag(window, "noise", "amplitude", 0.0, 1.0, 3, QSize(160, 120)));
    EXPECT_EQ(window.lastMessage(), "No groom open to drag noise.amplitude");
}

} // namespace
} // namespace velloran::app
