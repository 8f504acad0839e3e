// Construction, the document hooks and the display settings of the main window.
#include "app/window/MainWindow.h"
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/runnerThreadCount.h"
#include "strands/parallelFor.h"
#include "windowFixtures.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The share is rounded down and then raised to at least one: 2 hardware threads would give 1.5 and
// yield 1, while 4 give 3 and 8 give 6. A count of 0 must still yield one thread, since a runner
// with none could do no work.
TEST(MainWindowConstruction, RunnersGetThreeQuartersOfTheHardwareThreadsAndAtLeastOne) {
    const struct {
        unsigned hardware;
        uint64_t threads;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {4, 3}, {8, 6}};
    // The hardware count is streamed into the failure text, so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(runnerThreadCount(c.hardware), c.threads) << c.hardware;
}

// No document is set here, so each value comes from construction alone.
TEST(MainWindowConstruction, AFreshWindowStartsFromTheDisplayDefaults) {
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), "Velloran");
    EXPECT_EQ(window.size(), QSize(1440, 900));
    // menuWidget() only looks, whereas QMainWindow::menuBar() would create an empty bar on the
    // spot and so change what is being tested.
    EXPECT_EQ(window.menuWidget(), nullptr);
    EXPECT_EQ(window.centralWidget(), window.views().overlay);
    EXPECT_EQ(window.views().graphView, window.views().overlay->graphView());
    // The threads this process may run on, not the machine's: a CPU set gives fewer.
    EXPECT_EQ(window.lender().commitRunner().threadCount,
              runnerThreadCount(unsigned(hardwareThreadCount())));
    EXPECT_EQ(window.lender().dabRunner().threadCount, window.lender().commitRunner().threadCount);

    const DisplaySettings& display = window.shown().display;
    // The extra parentheses keep the preprocessor from splitting the braced initialiser at its
    // commas into further macro arguments.
    EXPECT_EQ(display.strandColor, (Vec3f{0.62f, 0.45f, 0.28f}));
    EXPECT_EQ(display.colorMode, 0);
    EXPECT_EQ(display.colorSource, "clumpId");
    EXPECT_EQ(display.colorMin, 0.0f);
    EXPECT_EQ(display.colorMax, 1.0f);
    EXPECT_EQ(display.guideWidth, 4.0f);
    EXPECT_EQ(display.guidePoints, 2);
    EXPECT_EQ(display.guideSmoothing, 4);
    EXPECT_EQ(display.guidePointCount, 6);
    EXPECT_FALSE(display.showTubes);
    EXPECT_TRUE(display.showFlow);
    EXPECT_TRUE(display.visibleHairColors);
    EXPECT_EQ(window.shown().lastSymmetry, "x");
}

// The slider counts in thousands of points: 5000 on it reaches the request as 5000000.
TEST(MainWindowConstruction, APointBudgetBeyondTheSliderWidensItAndReachesTheNextRequest) {
    MainWindow window;
    EXPECT_EQ(window.viewRequest().pointBudget, 300000.0);
    window.views().displayPage->pointBudgetSlider()->setValue(5000);
    // Read after setValue: a slider that clamped to its old range instead of widening would cut
    // the budget in the next request as well.
    EXPECT_GE(window.views().displayPage->pointBudgetSlider()->maximum(), 5000.0);
    EXPECT_EQ(window.viewRequest().pointBudget, 5000000.0);
    window.views().displayPage->densitySlider()->setValue(0.5);
    EXPECT_FLOAT_EQ(window.viewRequest().density, 0.5f);
    EXPECT_TRUE(window.viewRequest().interactive);
}

TEST(MainWindowConstruction, FramingWithNothingOpenLeavesTheCamera) {
    MainWindow window;
    // A copy, not a reference: camera() hands out the live camera, which would be compared with
    // itself after frameAll().
    const OrbitCamera before = window.views().viewport->camera();
    window.frameAll();
    EXPECT_EQ(window.views().viewport->camera().distance, before.distance);
    EXPECT_EQ(window.views().viewport->camera().target, before.target);
}

TEST(MainWindowDocument, ThePreviewHookTakesOnlyValuesTheGpuPreviewPlans) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom({}, false));
    GroomDocument& document = *window.document();
    ASSERT_TRUE(document.previewHook);
    ASSERT_TRUE(document.commitHook);
    // Nothing the GPU preview can read: no plan.
    EXPECT_FALSE(document.previewHook("length", "keep", nlohmann::json("most")));
    EXPECT_EQ(window.gpuPreview().currentPlan(), nullptr);

    // A dragged number the preview plans: kept pending, a run asked for.
    ASSERT_EQ(document.setParam("length", "keep", 0.8, false), "");
    // The last argument of setParam, false, marks the value as still being dragged, so it waits in
    // pendingParam() instead of being written. The checks that follow rest on this, hence the
    // ASSERT.
    ASSERT_TRUE(document.pendingParam().active)
        << "the preview did not take the drag: " << window.gpuPreview().lastReason();
    EXPECT_NE(window.gpuPreview().currentPlan(), nullptr);
    EXPECT_TRUE(window.gpuPreview().hasPendingRun());

    // The drag ends: the preview lets its buffers go before the value is written.
    const std::function<void()> windowHook = document.commitHook;
    // Starts false, so the test also fails if the flush never calls the hook. The hook wraps the
    // window's own, copied beforehand, to look at the document before the release and at the
    // preview after it.
    bool released = false;
    document.commitHook = [&] {
        EXPECT_NE(document.param("length", "keep"), 0.8) << "written before the release";
        windowHook();
        released =
            window.gpuPreview().draggedValues().empty() && !window.gpuPreview().currentPlan();
    };
    // Flushing runs commitHook first and writes 0.8 afterwards; the check inside the hook fails if
    // that order is swapped.
    ASSERT_EQ(document.flushPendingParam(), "");
    EXPECT_TRUE(released);
    EXPECT_EQ(document.param("length", "keep"), 0.8);
}

} // namespace
} // namespace velloran::app
