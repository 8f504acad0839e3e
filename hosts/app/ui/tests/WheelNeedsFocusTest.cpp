/*
 * Checks that the application-wide filter keeps the wheel from changing unfocused controls inside
 * a scroll area and leaves controls elsewhere alone. The fixture builds the same four controls
 * twice, once in a scroll area's content and once beside it, and installs the filter before any of
 * them exists. Each test then sends one wheel notch to each control of its set and compares the
 * value before and after. Focus exists only in an active window, so both tests wait for activation
 * first.
 */
#include "app/ui/WheelNeedsFocus.h"
#include "app/ui/ValueSlider.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

// Lets one loop test unlike widgets: the value is read through a function and turned into a
// double, so all kinds compare alike. The widget belongs to its Qt parent, not to this struct.
struct Control {
    // Added to failure messages, as the loop would otherwise not tell which control failed.
    const char* kind;
    QWidget* widget;
    std::function<double()> value;
};

// One of each kind the filter guards, each with room to move both ways.
std::vector<Control> addControls(QWidget* parent, QLayout* layout) {
    auto* combo = new QComboBox(parent);
    combo->addItems({"a", "b", "c"});
    // The middle of three entries, because a combo box at its first or last entry could not move
    // one way and the test would see no change.
    combo->setCurrentIndex(1);
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, 10);
    spin->setValue(5);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 10);
    slider->setValue(5);
    auto* valueSlider = new ValueSlider(parent);
    valueSlider->setValue(0.5);
    // The order counts: a test below picks the combo box as entry 0 and the value slider as entry
    // 3.
    const std::vector<Control> controls{
        {"combo box", combo, [combo] { return double(combo->currentIndex()); }},
        {"spin box", spin, [spin] { return double(spin->value()); }},
        {"slider", slider, [slider] { return double(slider->value()); }},
        {"value slider", valueSlider, [valueSlider] { return valueSlider->value(); }},
    };
    for (const Control& control : controls)
        layout->addWidget(control.widget);
    return controls;
}

// A window with the controls in a scroll area's content and the same kinds beside the area,
// the filter installed on the application for the test's length.
class WheelNeedsFocusTest : public ::testing::Test {
protected:
    WheelNeedsFocusTest() {
        QApplication::instance()->installEventFilter(guard.get());
        auto* layout = new QHBoxLayout(&window);
        auto* scroll = new QScrollArea(&window);
        // Made without a parent, since setWidget hands it to the scroll area, which then deletes
        // it.
        auto* content = new QWidget;
        auto* contentLayout = new QVBoxLayout(content);
        inside = addControls(content, contentLayout);
        scroll->setWidget(content);
        scroll->setWidgetResizable(true);
        layout->addWidget(scroll);
        auto* beside = new QVBoxLayout;
        // The layout has no parent until it is added below, but the controls get the window as
        // theirs at once.
        outside = addControls(&window, beside);
        layout->addLayout(beside);
        window.show();
        // Activation is only requested here and arrives later through the event loop.
        window.activateWindow();
    }

    // One notch down over the control's centre; whether the control took it.
    static bool wheelAccepted(QWidget* widget) {
        const QPointF at = QRectF(widget->rect()).center();
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
        return event.isAccepted();
    }

    // Declared before the window and so destroyed after it: the filter is in place until the last
    // control is gone. Its own destruction takes it off the application.
    std::unique_ptr<WheelNeedsFocus> guard = std::make_unique<WheelNeedsFocus>();
    QWidget window;
    std::vector<Control> inside;
    std::vector<Control> outside;
};

TEST_F(WheelNeedsFocusTest, ControlsInAScrollAreaTakeTheWheelOnlyWithFocus) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Control& control : inside) {
        // StrongFocus leaves out focus by wheel. With WheelFocus, turning the wheel over a control
        // could focus it and so get past the filter.
        EXPECT_EQ(control.widget->focusPolicy(), Qt::StrongFocus) << control.kind;
        // The refused wheel must leave this value as it is, so it also serves for the comparison
        // after the focused one.
        const double before = control.value();
        EXPECT_FALSE(wheelAccepted(control.widget)) << control.kind << " passes it on";
        EXPECT_EQ(control.value(), before) << control.kind;

        control.widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control.widget->hasFocus()) << control.kind;
        EXPECT_TRUE(wheelAccepted(control.widget)) << control.kind;
        EXPECT_NE(control.value(), before) << control.kind;
        control.widget->clearFocus();
    }
}

TEST_F(WheelNeedsFocusTest, ControlsOutsideAScrollAreaKeepTheirFocusPolicyAndTheWheel) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The policies these two kinds have without the filter's change, one with wheel focus and one
    // with no focus at all.
    EXPECT_EQ(outside[0].widget->focusPolicy(), Qt::WheelFocus);
    EXPECT_EQ(outside[3].widget->focusPolicy(), Qt::NoFocus);
    for (const Control& control : outside) {
        // Rules out focus as the reason why the wheel is taken.
        ASSERT_FALSE(control.widget->hasFocus()) << control.kind;
        const double before = control.value();
        EXPECT_TRUE(wheelAccepted(control.widget)) << control.kind;
        EXPECT_NE(control.value(), before) << control.kind;
    }
}

} // namespace
} // namespace velloran::app
