/*
 * Opens a parameter's right-click menu and clicks its port boxes, then checks the document's input
 * ports, the undo labels and the logged signals. What to do in the menu is handed to whenMenuOpens
 * before the right-click is sent, because the menu opens and closes while that click is being
 * handled. From the menu, "edited" arrives one event loop turn later, whereas the boxes and the
 * map source report it within the click. A rebuild of the rows is deferred too, so the tests look
 * at a watched widget both before and after turnEventLoop.
 */
#include "panelFixtures.h"

#include "app/ui/MapSourceEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <memory>

namespace velloran::app::paneltest {
namespace {

using ParamPanelPorts = PanelTest;

// A right-click on the widget, as the window system reports it.
void rightClick(QWidget* widget) {
    const QPoint at(10, widget->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    // sendEvent delivers the event before it returns, so the menu has come and gone by the next
    // line of a test.
    QApplication::sendEvent(widget, &event);
}

struct MenuSeen {
    bool opened = false;
    bool checked = false;
};

TEST_F(ParamPanelPorts, TheMenuExposesAndHidesAValuePort) {
    panel.setNode("P2");
    // The handler captures its own reference, so the record lives as long as the handler does and
    // the variable can take a fresh record further down.
    auto seen = std::make_shared<MenuSeen>();
    whenMenuOpens([seen](QMenu& menu) {
        seen->opened = true;
        seen->checked = menu.actions().value(0)->isChecked();
        chooseAction(menu, QStringLiteral("Expose as Input"));
    });
    rightClick(row("gain").widget);
    EXPECT_TRUE(seen->opened);
    EXPECT_FALSE(seen->checked);
    EXPECT_TRUE(document->paramHasInput("P2", "gain"));
    EXPECT_EQ(undoLabels().back(), "expose P2.gain");
    EXPECT_TRUE(log.events().isEmpty()) << "edited comes on the next turn";
    turnEventLoop();
    EXPECT_EQ(log.take(), QStringList{"edited"});

    // P1's gain starts out as an input, so the same menu entry appears checked and choosing it
    // hides the port.
    panel.setNode("P1");
    seen = std::make_shared<MenuSeen>();
    whenMenuOpens([seen](QMenu& menu) {
        seen->checked = menu.actions().value(0)->isChecked();
        chooseAction(menu, QStringLiteral("Expose as Input"));
    });
    rightClick(row("gain").widget);
    EXPECT_TRUE(seen->checked);
    EXPECT_FALSE(document->paramHasInput("P1", "gain"));
    EXPECT_EQ(undoLabels().back(), "hide the port of P1.gain");
}

TEST_F(ParamPanelPorts, ADismissedMenuDoesNothing) {
    panel.setNode("P2");
    const std::vector<std::string> labels = undoLabels();
    const QPointer<QWidget> widget = watch("gain");
    bool opened = false;
    whenMenuOpens([&](QMenu& menu) {
        opened = true;
        menu.close();
    });
    rightClick(row("gain").widget);
    turnEventLoop(3);
    EXPECT_TRUE(opened);
    EXPECT_EQ(undoLabels(), labels);
    EXPECT_TRUE(log.events().isEmpty());
    // The row is the same widget after three turns, so a dismissed menu has not asked for a
    // rebuild.
    EXPECT_TRUE(widget);

    // A row without a Value port has no menu.
    EXPECT_NE(row("tint").widget->contextMenuPolicy(), Qt::CustomContextMenu);
    rightClick(row("tint").widget);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ParamPanelPorts, ARefusedExposureIsAMessageAndARebuildButNoEdit) {
    panel.setNode("P1");
    const QPointer<QWidget> widget = watch("gain");
    whenMenuOpens([&](QMenu& menu) {
        // The node goes while its menu is open, so the choice reaches a document that no longer
        // knows P1.
        ASSERT_EQ(document->removeNode("P1"), "");
        chooseAction(menu, QStringLiteral("Expose as Input"));
    });
    rightClick(row("gain").widget);
    EXPECT_EQ(log.take(), QStringList{"message no node 'P1'"});
    // The row is still handling the right-click when the refusal comes, so it must last until a
    // later turn.
    EXPECT_TRUE(widget);
    turnEventLoop(3);
    EXPECT_FALSE(widget);
    EXPECT_TRUE(log.events().isEmpty()) << "no edited after a failure";
}

TEST_F(ParamPanelPorts, ARebuildQueuedBeforeTheRightClickWaitsForTheMenu) {
    panel.setNode("P2");
    const QPointer<QWidget> widget = watch("gain");
    bool aliveInMenu = false;
    panel.scheduleRebuild();
    whenMenuOpens([&](QMenu& menu) {
        // The rebuild is already queued here, and turning the loop inside the menu gives it every
        // chance to delete the row that opened the menu.
        turnEventLoop(3);
        aliveInMenu = !widget.isNull();
        menu.close();
    });
    rightClick(widget);
    EXPECT_TRUE(aliveInMenu);
    EXPECT_TRUE(widget) << "its handler has just returned";
    turnEventLoop();
    EXPECT_FALSE(widget);
}

TEST_F(ParamPanelPorts, PortBoxesAndTheMapSourceExposeTheirParameter) {
    panel.setNode("P1");
    QTest::mouseClick(panel.findChild<QCheckBox*>(QStringLiteral("colorPort_tint")),
                      Qt::LeftButton);
    EXPECT_TRUE(document->paramHasInput("P1", "tint"));
    QTest::mouseClick(panel.findChild<QCheckBox*>(QStringLiteral("curvePort_profile")),
                      Qt::LeftButton);
    EXPECT_TRUE(document->paramHasInput("P1", "profile"));
    auto* source = row("density").mapSource->findChild<QComboBox*>(QStringLiteral("mapSource"));
    source->setCurrentIndex(int(MapSourceEditor::Source::Port));
    EXPECT_TRUE(document->paramHasInput("P1", "density"));
    EXPECT_EQ(log.take(), (QStringList{"edited", "edited", "edited"}));

    // Asking for the state the parameter has: no step, still an edit.
    ASSERT_EQ(document->exposeParam("P1", "tint", false), "");
    // Read after the direct exposeParam, so the comparison covers just what the click does. The
    // panel was not shown the node again, so its box is still checked and the click asks for a
    // hidden port, which the document already has.
    const std::vector<std::string> labels = undoLabels();
    QTest::mouseClick(panel.findChild<QCheckBox*>(QStringLiteral("colorPort_tint")),
                      Qt::LeftButton);
    EXPECT_FALSE(document->paramHasInput("P1", "tint"));
    EXPECT_EQ(undoLabels(), labels);
    EXPECT_EQ(log.take(), QStringList{"edited"});

    // The rows of the removed node are still on screen, so the click is a request the document
    // refuses.
    ASSERT_EQ(document->removeNode("P1"), "");
    QTest::mouseClick(panel.findChild<QCheckBox*>(QStringLiteral("curvePort_profile")),
                      Qt::LeftButton);
    EXPECT_EQ(log.take(), QStringList{"message no node 'P1'"});
    turnEventLoop();
    EXPECT_TRUE(panel.rows().empty()) << "the refusal rebuilds the rows";
}

} // namespace
} // namespace velloran::app::paneltest
