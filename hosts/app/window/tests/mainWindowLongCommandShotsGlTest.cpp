// Pictures of the panels while a long command runs and after it, for a person to look at: the
// Export panel mid-export and with its summary, the Cards panel mid-bake, the timeline while it
// simulates on its worker. A grab composes the window with its GL viewport.
#include "app/document/ExportOptions.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/FrameScrubber.h"
#include "app/panels/Timeline.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "longCommandFixtures.h"
#include "windowFixtures.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace velloran::app {
namespace {

using windowtest::inEventRound;

// Saves the widget's picture under the name; false for a picture of one colour.
bool saveLongCommandShot(QWidget* widget, const QString& name) {
    const QImage image = widget->grab().toImage();
    QDir().mkpath(VELLORAN_WINDOW_SCREENSHOTS);
    image.save(QString(VELLORAN_WINDOW_SCREENSHOTS) + "/" + name);
    std::set<QRgb> colors;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colors.insert(image.pixel(x, y));
    return colors.size() > 8;
}

TEST(MainWindowLongCommandShots, ThePanelsWhileTheyWork) {
    windowtest::ScratchFolder folder;
    MainWindow window;
    window.setDocument(windowtest::cardsGroom(folder.file("hero.groom").toStdString()));
    ExportPanel* exportPanel = window.views().overlay->exportPanel();
    exportPanel->resize(316, exportPanel->sizeHint().height());
    ExportOptions options;
    options.frameEnd = 50.0;
    inEventRound(3, [&] {
        EXPECT_TRUE(saveLongCommandShot(exportPanel, "longcommands-export-running.png"));
    });
    ASSERT_TRUE(window.parts().exportCommand.exportTo("alembic", folder.file("hero.abc"), options));
    EXPECT_TRUE(saveLongCommandShot(exportPanel, "longcommands-export-done.png"));

    CardsPanel* cardsPanel = window.views().overlay->cardsPanel();
    cardsPanel->setDocument(window.document());
    window.graphChanged();
    cardsPanel->resize(316, cardsPanel->sizeHint().height());
    inEventRound(
        1, [&] { EXPECT_TRUE(saveLongCommandShot(cardsPanel, "longcommands-cards-baking.png")); });
    ASSERT_TRUE(window.parts().cardBake.bakeTo(folder.file("cards"), "hero", 256, 1.0f));
    cardsPanel->setDocument(nullptr);

    window.setDocument(windowtest::simulationGroom(folder.file("sim.groom").toStdString()));
    window.setBackgroundWork(true);
    Timeline* timeline = window.views().overlay->timeline();
    timeline->setRange(1, 2000);
    timeline->setCacheVisible(true);
    timeline->resize(900, 56);
    // Once the marks pass frame 12, while the run goes on its worker.
    FrameScrubber* scrubber = timeline->findChild<FrameScrubber*>("scrubber");
    ASSERT_TRUE(window.parts().simulation.simulateTo(-1));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window.lender().command().job().isEmpty() ||
               (!scrubber->simulatedRanges().empty() &&
                scrubber->simulatedRanges().back().second > 12);
    }));
    EXPECT_FALSE(window.lender().command().job().isEmpty())
        << "the run ended before its marks were seen";
    EXPECT_TRUE(saveLongCommandShot(timeline, "longcommands-timeline-simulating.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.lender().command().job().isEmpty(); }, 20000));
    EXPECT_TRUE(saveLongCommandShot(timeline, "longcommands-timeline-simulated.png"));
}

TEST(MainWindowLongCommandShots, TheExportPanelAndTheTimelineOverTheView) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom({}, false));
    // The plain frame: a shown look-dev view refines on software GL for minutes.
    window.views().viewport->renderer().setLookdev(false);
    window.resize(1280, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.showMode("export"));
    window.views().overlay->setTimelineVisible(true);
    QApplication::processEvents();
    const QRect panel = window.views().overlay->exportPanel()->geometry();
    const QRect timeline = window.views().overlay->timeline()->geometry();
    EXPECT_TRUE(window.views().overlay->rect().contains(panel));
    EXPECT_TRUE(window.views().overlay->rect().contains(timeline));
    EXPECT_FALSE(panel.intersects(timeline));
    EXPECT_TRUE(saveLongCommandShot(&window, "longcommands-window-export.png"));
}

} // namespace
} // namespace velloran::app
