// The Node List panel of the shown window as the window grows: more of the groom's nodes in view,
// no empty space kept below the parameters.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/FloatingPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

constexpr int listPanelSlot = 1;

// The rows the list shows whole.
int rowsShown(const QListWidget& list) {
    return list.viewport()->height() / list.sizeHintForRow(0);
}

TEST(MainWindowNodeListShownGl, TheListGrowsWithTheWindow) {
    MainWindow window;
    window.views().viewport->renderer().setLookdev(false);
    window.setDocument(GroomDocument::open(VELLORAN_SAMPLES_DIR "/sample.groom"));
    ASSERT_NE(window.document(), nullptr);
    window.resize(1280, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OverlayHost& overlay = *window.views().overlay;
    overlay.setPanelVisible(listPanelSlot, true);
    QApplication::processEvents();
    const QListWidget& list = *window.views().nodeList;
    ASSERT_EQ(list.count(), 14);
    ASSERT_TRUE(list.isVisible());
    const int small = list.height();
    const int smallPanel = overlay.panel(listPanelSlot)->height();

    window.resize(1920, 1080);
    QApplication::processEvents();
    ASSERT_GT(overlay.panel(listPanelSlot)->height(), smallPanel);
    EXPECT_GT(list.height(), small) << "the list takes its share of the taller panel";
    EXPECT_GT(rowsShown(list), 8);
    // Maximised, the panel reaches from below the top bar to above the bottom controls.
    EXPECT_GT(overlay.panel(listPanelSlot)->height(), 580);
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(window.grab().save(folder.filePath("node-list-tall.png")));
}

} // namespace
} // namespace velloran::app
