/*
 * Sends synthetic mouse, enter and leave events to a PanelRail and checks its geometry, hover
 * index and the clicks that reach its buttons. The fixture gives each test a fresh rail with seven
 * 48-pixel buttons, right edge at x 776 and top at y 150, and one click spy per button. Tests that
 * need the names shown either pin them, which expands the rail at once, or step the animation by
 * hand, so nothing waits for the clock.
 */
#include "app/overlay/PanelRail.h"
#include "../../ui/tests/qtPrinters.h"
#include "app/overlay/railFont.h"
#include "app/ui/RoundButton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

namespace velloran::app {
namespace {

class PanelRailTest : public ::testing::Test {
protected:
    PanelRailTest() : rail(&parent) {
        parent.resize(800, 700);
        for (int i = 0; i < 7; ++i) {
            auto* button = new RoundButton;
            button->setDiameter(48);
            button->resize(48, 48);
            clicks.push_back(std::make_unique<QSignalSpy>(button, &RoundButton::clicked));
            buttons.push_back(button);
            rail.addButton(button, labels[i]);
        }
        rail.setAnchor(776, 150);
        parent.show();
    }

    // Counts add up from construction and are never cleared, so a later zero covers every earlier
    // gesture in the test too.
    int clickCount(int i) const { return static_cast<int>(clicks[static_cast<size_t>(i)]->size()); }
    // A point on row i's pill, left of its button, in rail coordinates.
    QPoint pillPoint(int i) const {
        // x 10 is left of the button only while the rail is expanded; collapsed, the button fills
        // the full 48 pixels.
        return QPoint(10, buttons[static_cast<size_t>(i)]->geometry().center().y());
    }

    const QString labels[7] = {"Guide groups",  "Node List", "Maps",     "Correctives",
                               "Look Settings", "Display",   "Frame all"};
    QWidget parent;
    // Declared after parent, so it is destroyed first and detaches itself before parent deletes
    // its remaining children.
    PanelRail rail;
    std::vector<RoundButton*> buttons;
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
};

TEST_F(PanelRailTest, StacksItsButtonsAtTheAnchor) {
    // Rows repeat every 56 pixels, a 48-pixel button and an 8-pixel gap: 7 * 48 + 6 * 8 = 384.
    EXPECT_EQ(rail.geometry(), QRect(776 - 48, 150, 48, 384));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(buttons[static_cast<size_t>(i)]->pos(), QPoint(0, 56 * i)) << i;
    QWidget other;
    PanelRail empty(&other);
    empty.setAnchor(100, 10);
    EXPECT_EQ(empty.height(), 1);
    // QRect::center() rounds down, so a 48-pixel row has its center at 23. An index outside 0..6
    // gives the middle of the rail, 384 / 2 = 192.
    EXPECT_EQ(rail.buttonCenterY(2), 150 + 56 * 2 + 23);
    EXPECT_EQ(rail.buttonCenterY(-1), 150 + 192);
    EXPECT_EQ(rail.buttonCenterY(7), 150 + 192);
    rail.move(10, 10);
    rail.setAnchor(776, 150);
    EXPECT_EQ(rail.pos(), QPoint(10, 10)) << "an unchanged anchor laid the rail out";
}

TEST_F(PanelRailTest, ExpandsLeftByTheWidestName) {
    int widest = 0;
    for (const QString& label : labels)
        widest = std::max(widest, QFontMetrics(railFont()).horizontalAdvance(label));
    EXPECT_EQ(rail.expandedWidth(), 48 + widest + 34);
    rail.setExpanded(true, true);
    // Emitting the signal by hand puts the layout exactly halfway, whatever time has passed.
    emit rail.animation()->valueChanged(0.5);
    const int half = 48 + static_cast<int>(std::lround((widest + 34) * 0.5));
    EXPECT_EQ(rail.geometry(), QRect(776 - half, 150, half, 384));
    EXPECT_EQ(buttons[3]->pos(), QPoint(half - 48, 56 * 3)) << "buttons stay at the right";
    rail.animation()->setCurrentTime(150);
    EXPECT_EQ(rail.width(), rail.expandedWidth());
    EXPECT_EQ(rail.geometry().right() + 1, 776);
}

TEST_F(PanelRailTest, APressAndReleaseOnOnePillClicksItsButtonOnce) {
    rail.setLabelsPinned(true);
    ASSERT_EQ(rail.progress(), 1.0);
    QTest::mousePress(&rail, Qt::LeftButton, {}, pillPoint(1));
    QTest::mouseRelease(&rail, Qt::LeftButton, {}, pillPoint(2));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(clickCount(i), 0) << "press on one row and release on another clicked " << i;
    QTest::mousePress(&rail, Qt::LeftButton, {}, pillPoint(2));
    QTest::mouseRelease(&rail, Qt::LeftButton, {}, pillPoint(2));
    EXPECT_EQ(clickCount(2), 1);
    QTest::mousePress(&rail, Qt::RightButton, {}, pillPoint(4));
    QTest::mouseRelease(&rail, Qt::RightButton, {}, pillPoint(4));
    EXPECT_EQ(clickCount(4), 0) << "the right button clicked";
    // The button that went down decides: a left release does not complete a press made with the
    // right one.
    QTest::mousePress(&rail, Qt::RightButton, {}, pillPoint(4));
    QTest::mouseRelease(&rail, Qt::LeftButton, {}, pillPoint(4));
    EXPECT_EQ(clickCount(4), 0) << "a release after a right press clicked";
}

TEST_F(PanelRailTest, ACollapsedRailIgnoresPresses) {
    ASSERT_EQ(rail.progress(), 0.0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), rail.mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, {});
    // Starts accepted, so a false afterwards shows that the press was turned down.
    press.setAccepted(true);
    QApplication::sendEvent(&rail, &press);
    EXPECT_FALSE(press.isAccepted());
    QTest::mouseRelease(&rail, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clickCount(0), 0);
}

TEST_F(PanelRailTest, PinnedNamesStayAfterTheHoverLeaves) {
    rail.setLabelsPinned(true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(buttons[5], &enter);
    EXPECT_EQ(rail.hovered(), 5);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&rail, &leave);
    EXPECT_EQ(rail.hovered(), -1);
    EXPECT_EQ(rail.animation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(rail.width(), rail.expandedWidth());
    // Nothing is hovered by now, so unpinning collapses the rail at once, without an animation
    // step.
    rail.setLabelsPinned(false);
    EXPECT_EQ(rail.width(), 48);
}

} // namespace
} // namespace velloran::app
