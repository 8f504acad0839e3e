// What the overlay wiring puts on screen: the presets menu it pops up, the Node Settings panel
// in the selected node's colour and the look card after a swatch, grabbed for a person to see.
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/FloatingPanel.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

QString shotPath(const char* name) {
    QDir().mkpath(VELLORAN_WINDOW_SCREENSHOTS);
    return QDir(VELLORAN_WINDOW_SCREENSHOTS).filePath(QString::fromUtf8(name));
}

TEST(MainWindowWiringShownGl, ThePresetsButtonPopsUpThePresetsMenu) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    emit window.views().overlay->presetsRequested();
    EXPECT_TRUE(window.menuActions().presetsMenu->isVisible());
    window.menuActions().presetsMenu->hide();
}

TEST(MainWindowWiringShownGl, TheNodeSettingsAndTheLookCardShowWhatTheirSignalsChanged) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    emit window.views().graphView->selectionChanged("color");
    FloatingPanel* panel = window.views().overlay->panel(7);
    ASSERT_NE(panel, nullptr);
    panel->adjustSize();
    EXPECT_TRUE(panel->grab().save(shotPath("overlay-node-settings.png")));

    LookCard* card = window.views().overlay->lookCard();
    emit card->groomSwatchChosen("blonde");
    card->setPage(0);
    card->resize(card->sizeHint());
    EXPECT_NEAR(card->groomColor().melanin, 0.12, 1e-6);
    EXPECT_TRUE(card->grab().save(shotPath("lookcard-blonde-swatch.png")));
}

} // namespace
} // namespace velloran::app
