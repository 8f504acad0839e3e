// The overlay's panels on a shown window: they scroll when their content is taller than the room
// they get, and the wheel over a control without focus scrolls the panel, not the control.
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Segmented.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// Wheel notches (negative: towards the user, down the page) over the widget's centre, as the
// window system sends them: to the widget under the pointer, passed on to its parents while
// ignored.
void wheelOver(QWidget& window, const QWidget* widget, int notches) {
    const QPoint at = widget->mapTo(&window, widget->rect().center());
    // Qt counts wheel angles in eighths of a degree, 120 to a usual notch: -1 notch becomes an
    // angle delta of -120. The pixel delta stays empty, as with a plain mouse wheel.
    QWindowSystemInterface::handleWheelEvent(window.windowHandle(), QPointF(at),
                                             QPointF(window.mapToGlobal(at)), QPoint(),
                                             QPoint(0, 120 * notches));
    // Delivers the queued event before returning, so callers can read scroll bars and values on
    // the next line.
    QWindowSystemInterface::flushWindowSystemEvents();
}

// Writes a rectangle for failure messages: x 10, y 20, 300 wide and 400 high reads "10,20
// 300x400".
std::string text(const QRect& r) {
    return QString("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// Gives one number for unlike controls, so a test can compare before and after: a combo box counts
// by its index. Whatever is neither a combo nor a spin box must be a ValueSlider, so another kind
// of control needs its own case before the last line.
double valueOf(const QWidget* control) {
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex();
    if (const auto* spin = qobject_cast<const QSpinBox*>(control))
        return spin->value();
    return qobject_cast<const ValueSlider*>(control)->value();
}

// Walks up from the widget itself and gives null if no scroll area encloses it. The static cast
// holds because the loop ends only on null or on a scroll area.
QScrollArea* enclosingScrollArea(QWidget* widget) {
    while (widget && !qobject_cast<QScrollArea*>(widget))
        widget = widget->parentWidget();
    return static_cast<QScrollArea*>(widget);
}

class MainWindowPanelScroll : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window is shown, so that its first frame is already drawn without
        // look-dev.
        window.views().viewport->renderer().setLookdev(false);
        window.resize(1280, 720);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, which the wheel test depends on. A failure here
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.setDocument(windowtest::fixtureGroom({}, false));
    }

    ExportPanel* exportPanel() const { return window.views().overlay->exportPanel(); }
    QScrollArea* exportScroll() const {
        return exportPanel()->findChild<QScrollArea*>(QStringLiteral("exportScroll"));
    }

    // The Export mode tab and the target's button, clicked.
    void showExportTarget(const char* key) {
        auto* tabs = window.views().overlay->findChild<Segmented*>(QStringLiteral("modeTabs"));
        // Segment 3, counted from 0, is the Export tab. The click goes to the segment's own
        // centre, since the tabs are one widget.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRects()[3].center());
        // The buttons are found by object name: the key "maps" looks for "target_maps".
        auto* target = exportPanel()->findChild<QWidget*>(QStringLiteral("target_") + key);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // Lets pending layout and show events run, so callers measure the panel as it ends up.
        QApplication::processEvents();
    }

    void resizeWindow(QSize size) {
        window.resize(size);
        // Waits for the overlay and not just the window, because the panels lie in the overlay. A
        // timeout ends this helper only; the calling test goes on with its next line.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.views().overlay->size() == size; }));
        QApplication::processEvents();
    }

    void expectInsideWindow(const QWidget* panel, const std::string& what) {
        // The panel's corner is mapped to window coordinates first, since its own position is
        // relative to its parent.
        const QRect inWindow(panel->mapTo(&window, QPoint(0, 0)), panel->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << what << ": " << text(inWindow);
    }

    // The panel lies inside the window and scrolls: its bar shows and has a range.
    void expectFitsAndScrolls(QWidget* panel, QScrollArea* scroll, const std::string& when) {
        expectInsideWindow(panel, when);
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << when;
        // A range above 0 means that the content is taller than the viewport; a bar that is merely
        // visible would not prove it.
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << when;
    }

    MainWindow window;
};

TEST_F(MainWindowPanelScroll, TheCardMapsPanelScrollsToItsExportButtonAtEverySize) {
    showExportTarget("maps");
    expectFitsAndScrolls(exportPanel(), exportScroll(), "first shown");

    auto* advanced = exportPanel()->findChild<QCheckBox*>(QStringLiteral("advancedPacking"));
    // Ticking the box makes the panel's content change, so the box is first brought into view as a
    // person would do it.
    exportScroll()->ensureWidgetVisible(advanced);
    // Clicks 8 pixels from the left edge, on the box itself: the centre of a wide check box can
    // lie past its label, where a click does not toggle it.
    QTest::mouseClick(advanced, Qt::LeftButton, {}, QPoint(8, advanced->height() / 2));
    ASSERT_TRUE(advanced->isChecked());
    QApplication::processEvents();
    expectFitsAndScrolls(exportPanel(), exportScroll(), "the packing shown");

    // The tallest size leaves the panel the most room and it must still scroll. The last size is
    // the one from SetUp, and the wheel run below happens at it.
    for (const QSize size : {QSize(1280, 600), QSize(1440, 900), QSize(1280, 720)}) {
        resizeWindow(size);
        expectFitsAndScrolls(exportPanel(), exportScroll(),
                             std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }

    // Down to the end of the panel by the wheel over its middle, over whatever control lies there.
    QScrollBar* bar = exportScroll()->verticalScrollBar();
    // The limit of 100 notches ends the loop if the wheel does not move the panel, and the
    // assertion after it then fails instead of hanging.
    for (int notch = 0; notch < 100 && bar->value() < bar->maximum(); ++notch)
        wheelOver(window, exportScroll()->viewport(), -1);
    ASSERT_EQ(bar->value(), bar->maximum());
    auto* button = exportPanel()->findChild<QWidget*>(QStringLiteral("export"));
    ASSERT_NE(button, nullptr);
    const QPoint centre = button->mapTo(&window, button->rect().center());
    // childAt gives the topmost visible child at that point, so another widget lying over the
    // button would be found here.
    EXPECT_EQ(window.childAt(centre), button) << "a click there reaches the Export button";
    const QRect inViewport(button->mapTo(exportScroll()->viewport(), QPoint(0, 0)), button->size());
    // The whole button must lie in the visible part, not only the centre tested above.
    EXPECT_TRUE(exportScroll()->viewport()->rect().contains(inViewport)) << text(inViewport);
}

TEST_F(MainWindowPanelScroll, EveryPanelLiesInsideTheWindowAtEverySize) {
    for (const QSize size : {QSize(1280, 720), QSize(1280, 600), QSize(1024, 540)}) {
        resizeWindow(size);
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        // Needed for every size, since the pass before it ended in Cards mode.
        window.showMode(QStringLiteral("groom"));
        // Slots are shown one at a time and hidden again, so each panel is measured without the
        // others opened by this loop.
        for (int slot : {0, 1, 2, 3, 4, 5, 6, 8}) {
            window.views().overlay->setPanelVisible(slot, true);
            QApplication::processEvents();
            expectInsideWindow(window.views().overlay->panel(slot),
                               "slot " + std::to_string(slot) + " at " + at);
            window.views().overlay->setPanelVisible(slot, false);
        }
        for (const char* target : {"alembic", "usd", "unreal", "cards", "unity", "maps"}) {
            showExportTarget(target);
            expectInsideWindow(exportPanel(), std::string("Export › ") + target + " at " + at);
        }
        window.showMode(QStringLiteral("cards"));
        QApplication::processEvents();
        expectInsideWindow(window.views().overlay->cardsPanel(), "Cards at " + at);
    }
}

TEST_F(MainWindowPanelScroll, TheWheelMovesOnlyAFocusedControlAndElseScrollsThePanel) {
    // A null exportTarget means a floating panel, opened by its slot; rows with a target ignore
    // the slot.
    const struct {
        const char* exportTarget; // else the floating panel's slot
        int slot;
        const char* control;
        int focusedNotches; // towards a value the control can take
    } cases[] = {
        {"maps", 0, "mapFormat", -1}, {"maps", 0, "mapBitDepth", -1}, {"maps", 0, "mapPadding", 1},
        {"unity", 0, "density", -1},  {nullptr, 4, "melanin", -1},    {nullptr, 4, "pigment", -1},
    };
    // Each case turns the wheel twice over the same control, first without focus and then with it.
    // Only what moves may differ: the bar the first time, the value the second.
    for (const auto& c : cases) {
        if (c.exportTarget) {
            showExportTarget(c.exportTarget);
        } else {
            window.showMode(QStringLiteral("groom"));
            window.views().overlay->setPanelVisible(c.slot, true);
            QApplication::processEvents();
        }
        // Searching from the overlay finds controls of the export panel and of the floating panels
        // alike.
        auto* control = window.views().overlay->findChild<QWidget*>(QLatin1String(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        ASSERT_TRUE(control->isVisible()) << c.control;
        QScrollArea* scroll = enclosingScrollArea(control);
        ASSERT_NE(scroll, nullptr) << c.control;
        QScrollBar* bar = scroll->verticalScrollBar();
        // Starting from the top, ensureWidgetVisible scrolls only as far as the control needs,
        // which leaves room below for the notch.
        bar->setValue(0);
        scroll->ensureWidgetVisible(control);
        const int barBefore = bar->value();
        // With the bar at its end a notch down could not move it, and the check without focus
        // would fail for the wrong reason.
        ASSERT_LT(barBefore, bar->maximum()) << c.control << ": the panel has room to scroll";
        const double before = valueOf(control);

        wheelOver(window, control, -1);
        EXPECT_EQ(valueOf(control), before) << c.control << " without focus";
        EXPECT_GT(bar->value(), barBefore) << c.control << " without focus";
        // The wheel must not hand the control focus either, or a second notch would change its
        // value.
        EXPECT_FALSE(control->hasFocus()) << c.control;

        // Back to the starting position, so the bar can be compared with barBefore again.
        bar->setValue(barBefore);
        // Other test programs on the same display may have taken the keyboard since SetUp.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.control;
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus()) << c.control;
        // The direction comes from the table because a control at the end of its range cannot move
        // further that way, and its value would stay the same.
        wheelOver(window, control, c.focusedNotches);
        EXPECT_NE(valueOf(control), before) << c.control << " with focus";
        // The focused control must keep the event to itself; passed on to its parents, it would
        // scroll the panel as well.
        EXPECT_EQ(bar->value(), barBefore) << c.control << " with focus";
        // Takes the focus off the control, so the next case starts without it.
        window.views().viewport->setFocus();
    }
}

} // namespace
} // namespace velloran::app
