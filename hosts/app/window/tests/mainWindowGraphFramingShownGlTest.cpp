// The graph editor of the shown window as a user drives it: every framing and every pan keeps the
// nodes clear of the rails and of the Node Settings panel, with the rails' names pinned or not.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/graph/GraphViewState.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/BrushRail.h"
#include "app/overlay/OverlayHost.h"
#include "app/overlay/PanelRail.h"
#include "app/ui/FloatingPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFileFixtures.h"
#include "windowFixtures.h"
#include "windowPresetFixtures.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace velloran::app {
namespace {

constexpr int settingsPanelSlot = 7;

// The nodes of the shown graph lying partly under one of the window's fixed parts: the rails
// and, while it is open, Node Settings.
std::vector<std::string> nodesUnderFixedParts(MainWindow& window) {
    OverlayHost& overlay = *window.views().overlay;
    std::vector<QRect> covers{overlay.brushRail()->geometry(), overlay.panelRail()->geometry()};
    if (overlay.panelVisible(settingsPanelSlot))
        covers.push_back(overlay.panel(settingsPanelSlot)->geometry());
    std::vector<std::string> under;
    const NodeGraphView& graph = *window.views().graphView;
    for (const NodeItem& node : graph.state().nodes)
        for (const QRect& cover : covers)
            if (graph.nodeViewRect(node.name).intersects(QRectF(cover))) {
                under.push_back(node.name);
                break;
            }
    return under;
}

void saveShot(QWidget& window, const QString& name) {
    const QDir folder(QStringLiteral(VELLORAN_WINDOW_SCREENSHOTS));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(window.grab().save(folder.filePath(name)));
}

class MainWindowGraphFramingShownGl : public ::testing::TestWithParam<bool> {
protected:
    MainWindowGraphFramingShownGl() {
        // The plain path: the look-dev renderer is the look-dev suites' to picture.
        window.views().viewport->renderer().setLookdev(false);
        window.resize(1440, 900);
    }

    void showGraph() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.views().overlay->setRailLabelsPinned(GetParam());
        window.setGraphVisible(true);
        QApplication::processEvents();
        ASSERT_FALSE(window.views().graphView->isHidden());
    }
    QString shotName(const char* what) const {
        return QStringLiteral("graph-%1%2.png")
            .arg(QLatin1String(what), GetParam() ? QStringLiteral("-names") : QString());
    }

    MainWindow window;
};

TEST_P(MainWindowGraphFramingShownGl, ClickingTheLastNodeAndFramingAllKeepTheGraphClear) {
    window.setDocument(GroomDocument::open(VELLORAN_SAMPLES_DIR "/sample.groom"));
    ASSERT_NE(window.document(), nullptr);
    showGraph();
    NodeGraphView& graph = *window.views().graphView;
    EXPECT_EQ(nodesUnderFixedParts(window), std::vector<std::string>{}) << "as opened";

    // The last node of the top row lies where Node Settings opens.
    QTest::mouseClick(&graph, Qt::LeftButton, {}, graph.nodeViewRect("length").center().toPoint());
    QApplication::processEvents();
    ASSERT_EQ(graph.state().currentNode, "length");
    ASSERT_TRUE(window.views().overlay->panelVisible(settingsPanelSlot));
    EXPECT_EQ(nodesUnderFixedParts(window), std::vector<std::string>{}) << "after the click";
    saveShot(window, shotName("node-settings"));

    QTest::keyClick(&graph, Qt::Key_A);
    EXPECT_EQ(nodesUnderFixedParts(window), std::vector<std::string>{}) << "after Frame All";
    QTest::keyClick(&graph, Qt::Key_F);
    EXPECT_TRUE(graph.freeArea().contains(graph.nodeViewRect("length")))
        << "the node framed alone, beside the panel";
}

// A preset lays its nodes out in one row, wider than the window at a zoom its names read at.
TEST_P(MainWindowGraphFramingShownGl, APresetAppliedOnAMeshIsFramedClearOfTheRails) {
    const windowtest::PresetFolders folders;
    const windowtest::WindowFiles files;
    std::unique_ptr<GroomDocument> wide = windowtest::fixtureGroom();
    const std::vector<NodeSummary> nodes = wide->nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        ASSERT_EQ(wide->setNodePosition(nodes[i].name, 300.0f * float(i), 0.0f), "");
    windowtest::PresetFolders::write(folders.first, "wide",
                                     windowtest::presetText(*wide, "Wide", "Hair"));
    window.setDocument(windowtest::fixtureGroom());
    showGraph();

    ASSERT_TRUE(window.parts().presets.startFromPreset("wide", files.squareObj("head.obj")));
    QApplication::processEvents();
    const NodeGraphView& graph = *window.views().graphView;
    ASSERT_FALSE(graph.isHidden());
    ASSERT_EQ(graph.state().nodes.size(), nodes.size());
    EXPECT_EQ(nodesUnderFixedParts(window), std::vector<std::string>{});
    saveShot(window, shotName("preset-on-mesh"));
}

INSTANTIATE_TEST_SUITE_P(RailNames, MainWindowGraphFramingShownGl, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Pinned" : "Collapsed";
                         });

} // namespace
} // namespace velloran::app
