// Closing the shown window while a groom transfer runs in the background.
#include "app/document/GroomDocument.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "mesh/TransferMethod.h"
#include "session/GroomScene.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"

#include <QTest>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using windowtest::WindowFiles;

TEST(MainWindowTransferShownGl, ClosingDuringABackgroundTransferStopsItAndClosesAfter) {
    WindowFiles files;
    const QString head2 = files.squareObj("head2.obj", 2.0f);
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    window.setBackgroundWork(true);
    // Look-dev's refinement on a CPU rasteriser would take every core from the transfer.
    window.views().viewport->renderer().setLookdev(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::string before = windowtest::groomText(window);
    const GroomScene* scene = window.document()->scene.get();
    ASSERT_TRUE(windowtest::transferGroom(window, head2, TransferMethod::bounds, true));
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.lastMessage(), "Stopping the transfer before closing...");
    ASSERT_TRUE(windowtest::transferLanded(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 20000));
    EXPECT_EQ(window.document()->scene.get(), scene);
    EXPECT_EQ(windowtest::groomText(window), before);
}

} // namespace
} // namespace velloran::app
