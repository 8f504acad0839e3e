// The main window's tool windows on the display: Guides from Photos is a non-modal dialog of the
// main window, which the window manager keeps above it at a click there.
#include "app/tools/ReferenceWindow.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(MainWindowToolWindowsShownGl, GuidesFromPhotosStaysAboveTheMainWindowAtAClickThere) {
    MainWindow window;
    window.views().viewport->renderer().setLookdev(false);
    window.resize(900, 640);
    window.move(0, 0);
    window.setDocument(windowtest::fixtureGroom());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    ReferenceWindow* photos = windowtest::chooseReferenceWindow(window);
    ASSERT_NE(photos, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == photos; }, 5000))
        << "it opens with the focus";
    photos->move(920, 40);

    QTest::mouseClick(window.views().viewport, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    // A dialog of the main window: X11 marks it transient for it, and the window manager keeps
    // it above its parent (a plain window is not marked, so a click on the main window covered
    // it). Non-modal: the main window took the click.
    EXPECT_EQ(photos->windowType(), Qt::Dialog);
    EXPECT_EQ(photos->windowHandle()->transientParent(), window.windowHandle());
    EXPECT_EQ(photos->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(photos->isVisible());

    // Opened again from the menu: the same window, given the focus back.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(windowtest::chooseReferenceWindow(window), photos);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == photos; }, 5000));
}

} // namespace
} // namespace velloran::app
