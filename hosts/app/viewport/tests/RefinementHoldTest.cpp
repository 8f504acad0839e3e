// The hold on refinement as the user meets it: presses and keys sent to a real widget.
#include "app/viewport/RefinementHold.h"

#include "viewportWidgetFixtures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using viewporttest::sendKey;
using viewporttest::sendMouse;

// Sends one press or release straight to the widget. button is the one that changed and held those
// down after the event, as Qt reports them: letting go of left while right stays down is
// LeftButton with held RightButton.
void sendButtons(QWidget& widget, QEvent::Type type, Qt::MouseButton button,
                 Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

TEST(RefinementHold, HoldsFromAPressUntilNoButtonIsDown) {
    QWidget panel;
    RefinementHold hold;
    QSignalSpy changes(&hold, &RefinementHold::heldChanged);
    EXPECT_FALSE(hold.held());

    sendMouse(panel, QEvent::MouseMove, Qt::NoButton, QPointF(3, 3));
    EXPECT_FALSE(hold.held()) << "a hover is no input to wait for";
    sendButtons(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(hold.held());
    // The buttons down go left, left and right, right, none: the hold stays through the first
    // three and ends at the last, so four events give two changes.
    sendButtons(panel, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    sendButtons(panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::RightButton);
    EXPECT_TRUE(hold.held()) << "the right button is still down";
    sendButtons(panel, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(hold.held());
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes[0][0].toBool());
    EXPECT_FALSE(changes[1][0].toBool());

    // A release that went to another program: the next move without buttons ends the hold.
    sendButtons(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    sendMouse(panel, QEvent::MouseMove, Qt::NoButton, QPointF(4, 4));
    EXPECT_FALSE(hold.held());
    // Two changes from the first run, and two from this press and the move that ended it.
    EXPECT_EQ(changes.size(), 4);
}

TEST(RefinementHold, HoldsWhileKeysArriveAndLetsGoWhenTheyAreQuiet) {
    QWidget panel;
    RefinementHold hold;
    QSignalSpy changes(&hold, &RefinementHold::heldChanged);
    sendKey(panel, QEvent::KeyPress, Qt::Key_A);
    EXPECT_TRUE(hold.held());
    sendKey(panel, QEvent::KeyRelease, Qt::Key_A);
    sendKey(panel, QEvent::KeyPress, Qt::Key_B);
    EXPECT_TRUE(hold.held());
    EXPECT_EQ(changes.size(), 1) << "one hold for the run of keys";
    // Polls while running the event loop, so time passes and the hold can end with no further
    // input.
    QTRY_VERIFY_WITH_TIMEOUT(!hold.held(), 5000);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_FALSE(changes[1][0].toBool());

    // A press inside the quiet time keeps the hold after the keys go quiet.
    sendKey(panel, QEvent::KeyPress, Qt::Key_C);
    sendButtons(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // Twice the quiet time outlasts the last key, so from here only the left button keeps the
    // hold.
    QTest::qWait(2 * RefinementHold::keyQuietMs);
    EXPECT_TRUE(hold.held());
    sendButtons(panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // The keys have long been quiet, so the release ends the hold at once, with no wait in
    // between.
    EXPECT_FALSE(hold.held());
}

} // namespace
} // namespace velloran::app
