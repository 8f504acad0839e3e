// The keys of the shown window as a person presses them: Tab from field to field in the side
// panels, Escape closing the top-most closable thing, and the Transfer window's own undo keys
// while the groom has undo steps of its own.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/ParamPanel.h"
#include "app/tools/TransferWindow.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "mesh/TransferMethod.h"
#include "windowFixtures.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velloran::app {
namespace {

using nlohmann::json;

constexpr int nodeListSlot = 1;
constexpr int nodeSettingsSlot = 7;
constexpr int helpSlot = 8;

QWidget* focus() { return QApplication::focusWidget(); }

// The keyboard focus itself, not the activation a tool window shares with its parent; asked
// again, as the window manager may hand it elsewhere first.
bool activate(QWidget& window) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        window.raise();
        window.activateWindow();
        if (QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000))
            return true;
    }
    return false;
}

// The window with the fixture groom, shown and drawn, with the focus.
class MainWindowKeysShownGl : public ::testing::Test {
protected:
    MainWindowKeysShownGl() {
        window.views().viewport->renderer().setLookdev(false);
        window.resize(1280, 860);
        window.move(0, 0);
        window.setDocument(windowtest::fixtureGroom());
        QSignalSpy frames(window.views().viewport, &Viewport::frameDrawn);
        window.show();
        EXPECT_TRUE(activate(window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 1; }, 20000));
    }

    OverlayHost& overlay() const { return *window.views().overlay; }
    json stored(const char* param) const { return window.document()->paramValue("probe", param); }

    void showInNodeList(const char* node) {
        overlay().setPanelVisible(nodeListSlot, true);
        QListWidget& list = *window.views().nodeList;
        for (int row = 0; row < list.count(); ++row)
            if (list.item(row)->data(Qt::UserRole).toString() == QLatin1String(node))
                list.setCurrentRow(row);
        ASSERT_EQ(window.views().nodeListParams->node(), node);
    }

    void showInNodeSettings(const char* node) {
        window.setGraphVisible(true);
        ASSERT_TRUE(window.parts().graphCommands.selectNode(QString::fromLatin1(node)));
        ASSERT_TRUE(overlay().panelVisible(nodeSettingsSlot));
    }

    static ValueSlider* slider(const ParamPanel& panel, const std::string& param) {
        const ParamPanel::Row* row = panel.findRow(param);
        return row ? qobject_cast<ValueSlider*>(row->editors.front()) : nullptr;
    }

    // Types the text over the field with the focus, as a person replaces a value.
    static void typeOver(const QString& text) {
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus(), text);
    }

    MainWindow window;
};

TEST_F(MainWindowKeysShownGl, TabInASidePanelGoesToTheNextFieldAndWhatIsTypedLandsThere) {
    struct Panel {
        const char* name;
        std::function<void()> show;
        std::function<ParamPanel*()> panel;
    };
    const Panel panels[] = {
        {"Node List", [&] { showInNodeList("probe"); },
         [&] { return window.views().nodeListParams; }},
        {"Node Settings", [&] { showInNodeSettings("probe"); },
         [&] { return window.views().nodeParams; }},
    };
    int typed = 1;
    for (const Panel& shown : panels) {
        SCOPED_TRACE(shown.name);
        shown.show();
        ParamPanel* panel = shown.panel();
        const bool graphShown = !window.views().graphView->isHidden();
        ValueSlider* wait = slider(*panel, "waitMs");
        ASSERT_NE(wait, nullptr);
        wait->beginEdit();
        ASSERT_TRUE(wait->isAncestorOf(focus()));
        ++typed;
        typeOver(QString::number(typed));
        QTest::keyClick(focus(), Qt::Key_Tab);
        // The commit's refresh rebuilds the rows on the next turns.
        QTest::qWait(50);
        ASSERT_NE(focus(), nullptr) << "the focus went nowhere";
        ValueSlider* level = slider(*panel, "level");
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->isAncestorOf(focus())) << "the next row's field has the focus";
        typeOver(QStringLiteral("0.%1").arg(typed));
        QTest::keyClick(focus(), Qt::Key_Tab);
        QTest::qWait(50);
        EXPECT_EQ(stored("waitMs"), json(typed));
        EXPECT_DOUBLE_EQ(stored("level").get<double>(), typed / 10.0);
        // From the check box of the last row, Tab stays in the panel instead of reaching the
        // graph editor's key.
        ASSERT_NE(focus(), nullptr);
        EXPECT_TRUE(panel->isAncestorOf(focus()));
        QTest::keyClick(focus(), Qt::Key_Tab);
        QTest::qWait(50);
        ASSERT_NE(focus(), nullptr);
        EXPECT_TRUE(panel->isAncestorOf(focus()));
        EXPECT_EQ(!window.views().graphView->isHidden(), graphShown);
    }
}

TEST_F(MainWindowKeysShownGl, EscapeClosesTheTopMostClosableThing) {
    struct Step {
        const char* state;
        std::function<void()> arrange;
        // What is open after the Escape.
        bool help, graph, nodeList, brush;
    };
    const auto about = [&] { ASSERT_TRUE(window.parts().help.showHelp(QStringLiteral("about"))); };
    const auto brush = [&] {
        window.views().viewport->setToolMode(Viewport::ToolMode::Brush);
        window.views().viewport->setFocus();
    };
    const Step steps[] = {
        // The card lies over the viewport, whose own Escape leaves the brush.
        {"About over the viewport in the brush", [&] { brush(), about(); }, false, false, false,
         true},
        {"the viewport in the brush", brush, false, false, false, false},
        {"a Node Settings slider",
         [&] {
             showInNodeSettings("probe");
             slider(*window.views().nodeParams, "level")->setFocus(Qt::MouseFocusReason);
         },
         false, false, false, false},
        {"About over the graph",
         [&] {
             window.setGraphVisible(true);
             window.views().overlay->graphView()->setFocus();
             about();
         },
         false, true, false, false},
        {"the graph", [&] { window.views().overlay->graphView()->setFocus(); }, false, false, false,
         false},
        {"a Node List field",
         [&] {
             showInNodeList("probe");
             slider(*window.views().nodeListParams, "level")->beginEdit();
             // Its own Escape ends the edit; the next one is the panel's.
             QTest::keyClick(focus(), Qt::Key_Escape);
             window.views().nodeListParams->findChild<QWidget*>("nodeBypass")->setFocus();
         },
         false, false, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        step.arrange();
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), Qt::Key_Escape);
        EXPECT_EQ(overlay().panelVisible(helpSlot), step.help);
        EXPECT_EQ(!window.views().graphView->isHidden(), step.graph);
        if (!step.graph) {
            EXPECT_FALSE(overlay().panelVisible(nodeSettingsSlot)) << "it goes with the graph";
        }
        EXPECT_EQ(overlay().panelVisible(nodeListSlot), step.nodeList);
        EXPECT_EQ(window.views().viewport->toolMode() == Viewport::ToolMode::Brush, step.brush);
    }
}

// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in the Transfer window edit its markers, not the groom, while
// the groom has an undo step, a redo step or both; in the main window they edit the groom.
TEST_F(MainWindowKeysShownGl, TheTransferWindowsUndoKeysUndoItsMarkersWhateverTheGroomHolds) {
    GroomDocument& groom = *window.document();
    for (const double level : {0.25, 0.5, 0.75})
        ASSERT_EQ(groom.setParam("probe", "level", level, true), "");
    window.graphChanged();
    TransferWindow* transfer = windowtest::chooseTransferWindow(window);
    transfer->move(700, 0);
    transfer->setMethod(TransferMethod::markersAlign);
    ASSERT_TRUE(transfer->markersEnabled());

    struct Groom {
        const char* holds;
        int undos; // how many of the three steps to undo first
    };
    for (const Groom state :
         {Groom{"undo steps", 0}, Groom{"undo and redo steps", 1}, Groom{"redo steps", 3}}) {
        SCOPED_TRACE(state.holds);
        ASSERT_TRUE(activate(window));
        while (groom.undoPosition() > std::size_t(3 - state.undos))
            window.undo();
        const std::size_t position = groom.undoPosition();
        transfer->clearMarkers();
        transfer->addMarkerAt(0, {0.2f, 0.0f, 0.3f});
        transfer->addMarkerAt(0, {0.4f, 0.0f, 0.3f});
        ASSERT_EQ(transfer->markers().sides[0].size(), 2u);
        ASSERT_TRUE(activate(*transfer));

        const auto press = [&](QKeyCombination keys) {
            QTest::keyClick(focus(), keys.key(), keys.keyboardModifiers());
        };
        press(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(transfer->markers().sides[0].size(), 1u) << "Ctrl+Z";
        press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        EXPECT_EQ(transfer->markers().sides[0].size(), 2u) << "Ctrl+Shift+Z";
        press(Qt::CTRL | Qt::Key_Z);
        press(Qt::CTRL | Qt::Key_Y);
        EXPECT_EQ(transfer->markers().sides[0].size(), 2u) << "Ctrl+Y";
        EXPECT_EQ(groom.undoPosition(), position) << "the groom was left alone";
    }

    // The main window's keys are the groom's there.
    ASSERT_TRUE(activate(window));
    const std::size_t position = groom.undoPosition();
    QTest::keyClick(focus(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(groom.undoPosition(), position + 1);
    QTest::keyClick(focus(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(groom.undoPosition(), position);
    EXPECT_EQ(transfer->markers().sides[0].size(), 2u);
}

} // namespace
} // namespace velloran::app
