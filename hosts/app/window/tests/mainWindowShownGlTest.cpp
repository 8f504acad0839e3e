// The window on the display: the graph editor it hides, a close while busy, and the window as
// a person sees it, written for a person to look at.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/GuidesPanel.h"
#include "app/panels/MapsPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "app/window/OffscreenView.h"
#include "windowFixtures.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The window on show with the fixture groom, drawn the plain way: the look-dev renderer is the
// look-dev suites' to picture.
void showFixtureGroom(MainWindow& window) {
    window.views().viewport->renderer().setLookdev(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setDocument(windowtest::fixtureGroom());
}

TEST(MainWindowShownGl, TheFixtureGroomFillsTheViewportUnderTheOverlay) {
    MainWindow window;
    QSignalSpy frames(window.views().viewport, &Viewport::frameDrawn);
    ASSERT_NO_FATAL_FAILURE(showFixtureGroom(window));
    window.views().viewport->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 2; }, 20000)) << "no frame drawn";
    QApplication::processEvents();

    const QImage frame =
        window.views().viewport->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QImage composed = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(frame.save(folder.filePath("viewport_fixture_groom.png")));
    EXPECT_TRUE(composed.save(folder.filePath("window_fixture_groom.png")));
    ASSERT_FALSE(frame.isNull());
    // The framed groom covers a good share of the view, not a blank background.
    EXPECT_GT(windowtest::pixelsOtherThan(frame, window.views().viewport->renderer().background),
              frame.width() * frame.height() / 20);
    EXPECT_EQ(composed.size(), window.size() * composed.devicePixelRatio());
}

TEST(MainWindowShownGl, TheReadoutShowsALandedGroomAtOnceAndTagsItOnceAFrameDrewIt) {
    MainWindow window;
    window.views().viewport->renderer().setLookdev(false);
    QSignalSpy frames(window.views().viewport, &Viewport::frameDrawn);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 1; }, 20000)) << "no frame drawn";
    QApplication::processEvents();
    const auto* readout = window.views().overlay->findChild<QWidget*>("brushReadout");
    ASSERT_NE(readout, nullptr);
    const auto text = [&] { return readout->accessibleName(); };

    // The groom lands soon after the empty scene's readout, before a frame draws it.
    const qsizetype before = frames.count();
    window.setDocument(windowtest::fixtureGroom({}, false));
    window.refresh(true);
    ASSERT_EQ(frames.count(), before);
    EXPECT_TRUE(text().startsWith("1,500 strands \u00B7 ")) << text().toStdString();
    EXPECT_FALSE(text().contains("LINES") || text().contains("GPU"))
        << "no frame has drawn it yet: " << text().toStdString();

    // The frame that draws it tags it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() > before; }, 20000));
    QApplication::processEvents();
    EXPECT_TRUE(text().startsWith("1,500 strands \u00B7 ")) << text().toStdString();
    EXPECT_TRUE(text().endsWith("LINES")) << text().toStdString();
}

// A refresh whose result the viewport shows already (a commit landing a drag's last value)
// draws no frame: on a CPU rasteriser the whole lines frame held the window 85 ms.
TEST(MainWindowShownGl, AResultTheViewportShowsAlreadyDrawsNoFrame) {
    MainWindow window;
    QSignalSpy frames(window.views().viewport, &Viewport::frameDrawn);
    ASSERT_NO_FATAL_FAILURE(showFixtureGroom(window));
    const auto framesWithin = [&](int ms) {
        const qsizetype before = frames.count();
        QTest::qWait(ms);
        return frames.count() - before;
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frames.count() >= 1 && framesWithin(300) == 0; }, 20000));

    window.refresh(true);
    EXPECT_EQ(framesWithin(300), 0);

    ASSERT_EQ(window.document()->setParam("length", "length", 0.5, true), "");
    window.refresh(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesWithin(50) > 0; }, 5000)) << "a change draws";
}

TEST(MainWindowShownGl, NoDocumentDetachesEveryPanelAndHidesAShownGraph) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setDocument(windowtest::fixtureGroom());
    window.setGraphVisible(true);
    ASSERT_FALSE(window.views().graphView->isHidden());
    EXPECT_EQ(window.windowTitle(), "Velloran - untitled.groom");

    window.setDocument(nullptr);
    EXPECT_EQ(window.document(), nullptr);
    EXPECT_TRUE(window.views().graphView->isHidden());
    EXPECT_EQ(window.windowTitle(), "Velloran");
    EXPECT_FALSE(window.views().guidesPanel->isEnabled());
    EXPECT_FALSE(window.views().mapsPanel->isEnabled());
    EXPECT_EQ(window.brushSession().document, nullptr);
    EXPECT_EQ(window.views().nodeList->count(), 0);
}

TEST(MainWindowShownGl, AClosingWindowCancelsTheCommandAndClosesWhenItEnds) {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int steps = 0;
    windowtest::runTestCommand(window, nullptr, [&] {
        if (steps++ == 0) {
            EXPECT_FALSE(window.close());
        }
        EXPECT_TRUE(window.isVisible());
        return steps < 100;
    });
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(window.lender().command().cancelRequested());
    EXPECT_TRUE(window.isVisible());
    for (int wait = 0; wait < 500 && window.isVisible(); ++wait)
        QTest::qWait(10);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.lender().command().closeRequested());
}

TEST(MainWindowShownGl, WithAnOffscreenRendererEveryEditEvaluatesNow) {
    MainWindow window;
    window.setAsyncCommits(true);
    window.setDocument(windowtest::fixtureGroom());
    window.parts().offscreen.prepare(QSize(64, 48));
    ASSERT_NE(window.offscreen(), nullptr);
    ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
    window.graphChanged();
    EXPECT_EQ(window.lender().commitRunner().jobsStarted(), 0u);
    EXPECT_EQ(window.lender().commitRunner().currentJob(), nullptr);
}

} // namespace
} // namespace velloran::app
