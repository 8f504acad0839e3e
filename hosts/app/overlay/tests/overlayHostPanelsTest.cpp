/*
 * Opens, closes, places and rebuilds the nine panels of an OverlayHost and checks what the host
 * then reports and draws. The shared class fills slots 0 to 8 on a 1280 by 700 host with a groom
 * open, and the tests drive it through its setters, its rail buttons and key events. Results are
 * read back as lists of open slots and checked rail buttons, as frame geometry worked out again
 * from the host's size, and as grabbed pictures. The pixel numbers hold for that host size, so
 * changing it means reworking them.
 */
#include "overlayHostFixture.h"

#include "StackingCounter.h"

#include "../../ui/tests/screenshotChecks.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/PanelRail.h"
#include "app/panels/Timeline.h"
#include "app/ui/FloatingPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace velloran::app::overlaytest {
namespace {

using Mode = OverlayHost::Mode;

// Rows of bright names filling a panel, as the Node List shows them.
QWidget* namedRows() {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    // Enough rows that names still lie below Node Settings when it covers the top of the list; the
    // last picture test reads them there.
    for (int row = 0; row < 24; ++row) {
        auto* label = new QLabel(QString("clump%1 (Clump)   curl%1 (Curl)").arg(row), widget);
        label->setStyleSheet("color: white; font-size: 15px;");
        layout->addWidget(label);
    }
    return widget;
}

// A content widget whose size hint is its fixed minimum height.
QWidget* panelContent(const QString& name, int height = 300) {
    auto* widget = new QWidget;
    widget->setObjectName(name);
    widget->setMinimumSize(200, height);
    return widget;
}

// Gives slots 0 to 8 a title, a colour and a plain content widget named after the slot. The tests
// treat slots 0 to 5 as rail panels, which exclude each other, and slots 6, 7 and 8 as panels that
// may be open beside them.
class OverlayHostPanels : public OverlayHostTest {
protected:
    OverlayHostPanels() : OverlayHostTest(QSize(1280, 700)) {
        openGroom();
        const char* titles[9] = {"Guide groups", "Node List",     "Maps",
                                 "Correctives",  "Look Settings", "Display",
                                 "Brush",        "Node Settings", "Help"};
        for (int slot = 0; slot < 9; ++slot)
            host.addPanel(slot, titles[slot], QColor(40 * slot, 200, 90),
                          panelContent(QString("content%1").arg(slot)));
    }
    QAbstractButton* railButton(int slot) {
        return find<QAbstractButton>(QString("panelButton%1").arg(slot).toUtf8().constData());
    }
    std::vector<int> open() {
        std::vector<int> result;
        for (int slot = 0; slot < 9; ++slot)
            if (host.panelVisible(slot))
                result.push_back(slot);
        return result;
    }
    std::vector<int> checked() {
        std::vector<int> result;
        for (int slot = 0; slot < 6; ++slot)
            if (railButton(slot)->isChecked())
                result.push_back(slot);
        return result;
    }
};

// Lists the host's child widgets from bottom to top: Qt keeps them in stacking order, and raising
// one moves it to the end of the list. Children that are not widgets have no place in the stack
// and are left out.
std::vector<QWidget*> stackOf(const QWidget& host) {
    std::vector<QWidget*> stack;
    for (QObject* child : host.children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            stack.push_back(widget);
    return stack;
}

TEST_F(OverlayHostPanels, OpenPanelsStayOnTopAndARelayoutWithNothingChangedRaisesNothing) {
    host.setTimelineVisible(true);
    for (const int slot : {2, 6, 8})
        host.setPanelVisible(slot, true);
    host.setNodeCount(12);
    const std::vector<QWidget*> stack = stackOf(host);
    // With fewer than four children, end() - 4 would point before the start of the list.
    ASSERT_GE(stack.size(), 4u);
    const std::vector<QWidget*> top(stack.end() - 4, stack.end());
    EXPECT_EQ(top, (std::vector<QWidget*>{
                       static_cast<QWidget*>(host.timeline()), find<QWidget>("floatingPanel2"),
                       find<QWidget>("floatingPanel6"), find<QWidget>("floatingPanel8")}))
        << "the timeline and then the open panels in slot order lie on top";

    StackingCounter counter;
    for (QWidget* widget : stack)
        widget->installEventFilter(&counter);
    // The same count again asks for a layout that changes nothing. The counter also catches a
    // widget that is raised and put back, which comparing the final order would miss.
    host.setNodeCount(12);
    EXPECT_EQ(counter.changes, 0) << "a relayout with nothing changed raised a widget";
    EXPECT_EQ(stackOf(host), stack);
}

TEST_F(OverlayHostPanels, RailPanelsExcludeEachOther) {
    railButton(1)->click();
    EXPECT_EQ(open(), std::vector<int>{1});
    EXPECT_EQ(checked(), std::vector<int>{1});
    host.setPanelVisible(3, true);
    EXPECT_EQ(open(), std::vector<int>{3});
    EXPECT_EQ(checked(), std::vector<int>{3});
    host.setPanelVisible(6, true);
    host.setPanelVisible(8, true);
    EXPECT_EQ(open(), (std::vector<int>{3, 6, 8}));
    EXPECT_EQ(checked(), std::vector<int>{3});
    railButton(3)->click();
    EXPECT_EQ(open(), (std::vector<int>{6, 8}));
    EXPECT_EQ(checked(), std::vector<int>{});
    EXPECT_TRUE(takeSignals().empty());
}

TEST_F(OverlayHostPanels, CloseButtonsUncheckOnlyRailButtons) {
    for (const int slot : {2, 6, 7, 8}) {
        host.setPanelVisible(slot, true);
        // The content is a bare widget without buttons, so the first button found belongs to the
        // frame and is its close button.
        auto* close = host.panel(slot)->findChild<QAbstractButton*>();
        ASSERT_NE(close, nullptr);
        close->click();
        EXPECT_FALSE(host.panelVisible(slot)) << slot;
    }
    EXPECT_EQ(checked(), std::vector<int>{});
    host.setPanelVisible(0, true);
    host.setPanelVisible(6, true);
    host.panel(6)->findChild<QAbstractButton*>()->click();
    EXPECT_EQ(checked(), std::vector<int>{0}) << "closing slot 6 touched a rail button";
}

TEST_F(OverlayHostPanels, EachSlotIsPlacedByItsRule) {
    const int W = 1280;
    const int H = 700;
    struct Case {
        int slot;
        int width;
        int height;
    };
    for (const Case& c :
         {Case{0, 340, 580}, Case{2, 380, 580}, Case{4, 380, 580}, Case{5, 340, 536}}) {
        host.setPanelVisible(c.slot, true);
        const QRect frame = host.panel(c.slot)->geometry();
        EXPECT_EQ(frame.size(), QSize(c.width, c.height)) << c.slot;
        EXPECT_EQ(frame.x(), W - c.width - 84) << c.slot;
        // Centred on its rail button, then kept between 72 and 92 above the host's bottom. Here
        // both limits are 72 (700 - 580 - 92 = 28, raised to 72; 700 - 536 - 92 = 72), so the four
        // frames start at y 72. The inner max matters because std::clamp is undefined when its
        // upper limit is below the lower one.
        const int y = std::clamp(host.panelRail()->buttonCenterY(c.slot) - c.height / 2, 72,
                                 std::max(H - c.height - 92, 72));
        EXPECT_EQ(frame.y(), y) << c.slot;
    }
    host.setPanelVisible(6, true);
    const int brushHeight = std::min(620, H - 92 - 84);
    EXPECT_EQ(host.panel(6)->geometry(),
              QRect((W - 400) / 2, host.brushBar()->y() - brushHeight - 12, 400, brushHeight));
    host.setPanelVisible(8, true);
    // At most 700 - 92 - 72 = 536 high. A card of that height is centred to y 82, so the floor of
    // 72 is not reached.
    const int helpHeight = std::min(host.panel(8)->sizeHint().height(), H - 92 - 72);
    EXPECT_EQ(host.panel(8)->geometry(),
              QRect((W - 520) / 2, std::max((H - helpHeight) / 2, 72), 520, helpHeight));
    host.setPanelVisible(7, true);
    // This is x 856, where the 340 wide rail panels stand too: 364 + 60 equals 340 + 84.
    EXPECT_EQ(host.panel(7)->geometry().topLeft(), QPoint(W - 364 - 60, 72));
    EXPECT_EQ(host.panel(7)->width(), 340);
}

TEST_F(OverlayHostPanels, ModesOutsideGroomCloseTheRailPanelsForGood) {
    host.setPanelVisible(0, true);
    host.setPanelVisible(6, true);
    host.setPanelVisible(8, true);
    host.setMode(Mode::Cards);
    EXPECT_EQ(open(), std::vector<int>{8});
    EXPECT_EQ(checked(), std::vector<int>{});
    // The host does not remember what it closed, so returning to Groom brings back neither slot 0
    // nor 6.
    host.setMode(Mode::Groom);
    EXPECT_EQ(open(), std::vector<int>{8});
}

TEST_F(OverlayHostPanels, HidingTheGraphClosesNodeSettings) {
    host.setGraphShown(true, 4);
    host.setPanelVisible(7, true);
    host.setGraphShown(false, 4);
    EXPECT_FALSE(host.panelVisible(7));
}

// Escape that the focused control leaves closes the top-most closable thing, one at a time.
TEST_F(OverlayHostPanels, EscapeClosesTheTopMostClosableThing) {
    // setFocus gives a widget the keyboard only in an active window, so the host must be up and
    // active before the first key.
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QSignalSpy graphCloses(&host, &OverlayHost::graphCloseRequested);
    const auto escapeIn = [&](QWidget* focus) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
    };
    auto* field = new QLineEdit(find<QWidget>("content1"));
    auto* settingsField = new QLineEdit(find<QWidget>("content7"));

    // The help card over a side panel and the graph; then the panel holding the focus.
    host.setGraphShown(true, 4);
    host.setPanelVisible(1, true);
    host.setPanelVisible(8, true);
    // The focus is in panel 1, yet the help card lies above it and goes first. The second Escape
    // closes panel 1, and neither of them asks the graph to close.
    escapeIn(field);
    EXPECT_EQ(open(), std::vector<int>{1});
    escapeIn(field);
    EXPECT_EQ(open(), std::vector<int>{});
    EXPECT_EQ(graphCloses.count(), 0);
    // Node Settings belongs to the graph: Escape there closes the graph.
    host.setPanelVisible(7, true);
    escapeIn(settingsField);
    EXPECT_EQ(graphCloses.count(), 1);
    host.setGraphShown(false, 4); // as the window answers the request

    // Over the viewport, which uses Escape itself, a card closes first and alone.
    host.showStartHint(true);
    ASSERT_TRUE(host.startHintShown());
    escapeIn(viewport);
    EXPECT_FALSE(host.startHintShown());
    EXPECT_EQ(graphCloses.count(), 1);

    // A prompt waits for its answer: Escape closes neither it nor anything under it.
    bool answered = false;
    host.setPanelVisible(1, true);
    host.showPrompt("Reload?", "The file changed", {{"Cancel", false, [&] { answered = true; }}});
    escapeIn(field);
    EXPECT_TRUE(host.promptShown());
    EXPECT_FALSE(answered);
    EXPECT_EQ(open(), std::vector<int>{1});
    EXPECT_EQ(graphCloses.count(), 1);
}

TEST_F(OverlayHostPanels, ARebuiltPanelKeepsItsContentAndShowsAgain) {
    host.setPanelVisible(2, true);
    FloatingPanel* old = host.panel(2);
    QWidget* inside = old->content();
    host.rebuildPanel(2, "Maps again", QColor(255, 0, 0));
    FloatingPanel* frame = host.panel(2);
    EXPECT_NE(frame, old);
    EXPECT_EQ(frame->content(), inside);
    EXPECT_TRUE(host.panelVisible(2));
    EXPECT_TRUE(railButton(2)->isChecked());
    bool titled = false;
    for (QLabel* label : frame->findChildren<QLabel*>())
        titled = titled || label->text() == "Maps again";
    EXPECT_TRUE(titled);
    // Carries out any deletion still queued for the replaced frame. Had the content stayed a child
    // of that frame, it would be destroyed along with it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.panel(2)->content(), inside);
    host.rebuildPanel(1, "Node List", QColor(1, 2, 3));
    EXPECT_FALSE(host.panelVisible(1)) << "a hidden panel was shown by its rebuild";
}

TEST_F(OverlayHostPanels, NodeSettingsFollowsItsContentOnTheNextPass) {
    QWidget* inside = host.panel(7)->content();
    host.setPanelVisible(7, true);
    const int before = host.panel(7)->height();
    inside->setMinimumHeight(520);
    // The new minimum height reaches the frame through posted events; the second round handles
    // what the first one queued.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(host.panel(7)->height(), before);
    // The brush bar lies under the frame's span, so the frame ends 12 above it.
    const QRect bar = host.brushBar()->geometry();
    ASSERT_LT(bar.left(), host.panel(7)->x() + 340);
    // The lower limit of the frame lies between 700 - 92 = 608 and 700 - 24 = 676. With the bar's
    // top at 640, say, it is 628, and the height may be at most 628 - 72 = 556.
    const int bottom = std::max(std::min(700 - 24, bar.top() - 12), 700 - 92);
    EXPECT_EQ(host.panel(7)->height(),
              std::clamp(host.panel(7)->sizeHint().height(), 160, bottom - 72));
}

TEST_F(OverlayHostPanels, SlotsOutsideTheRangeAreIgnored) {
    QWidget stray;
    // The nearest values on either side of the valid range 0 to 8. Calls with them do nothing, and
    // panel() answers null, so its result needs a check.
    for (const int slot : {-1, 9}) {
        host.addPanel(slot, "Nowhere", Qt::red, &stray);
        host.setPanelVisible(slot, true);
        host.togglePanel(slot);
        host.rebuildPanel(slot, "Still nowhere", Qt::blue);
        EXPECT_FALSE(host.panelVisible(slot));
        EXPECT_EQ(host.panel(slot), nullptr);
    }
    EXPECT_EQ(open(), std::vector<int>{});
}

TEST_F(OverlayHostPanels, Slot2IsLabelledMaps) {
    EXPECT_EQ(railButton(2)->toolTip().toStdString(), "Painted maps: make, paint and show them");
    EXPECT_EQ(host.panelRail()->label(2).toStdString(), "Maps");
    host.setRailLabelsPinned(true);
    EXPECT_EQ(host.panelRail()->width(), host.panelRail()->expandedWidth());
}

TEST_F(OverlayHostPanels, AnOpenPanelHidesTheRailNamesItCovers) {
    host.setRailLabelsPinned(true);
    PanelRail* rail = host.panelRail();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(rail->labelShown(i)) << rail->label(i).toStdString();
    host.setPanelVisible(5, true);
    const QRect frame = host.panel(5)->geometry();
    int covered = 0;
    for (int i = 0; i < 7; ++i) {
        // labelRect is compared with the panel's geometry directly, so both must be in the host's
        // coordinates. A name that the frame touches even in part counts as covered.
        const bool under = frame.intersects(rail->labelRect(i));
        covered += under ? 1 : 0;
        EXPECT_EQ(rail->labelShown(i), !under) << rail->label(i).toStdString();
    }
    // Without a real overlap the loop above would also pass for a panel that covers no name.
    EXPECT_GT(covered, 3) << "Display lies over most of the names";
    // Nothing of the names shows through the panel: its picture is the same without them.
    const QImage pinned = host.grab().toImage();
    // The two pictures differ in the pinned names alone, so a difference inside the frame is a
    // name showing through.
    host.setRailLabelsPinned(false);
    const QImage bare = host.grab().toImage();
    EXPECT_LE(shownThrough(pinned, bare, frame, 20), illegibleContrast);
    host.setRailLabelsPinned(true);
    host.panel(5)->findChild<QAbstractButton*>("closePanel")->click();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(rail->labelShown(i)) << rail->label(i).toStdString() << " after closing";
}

TEST_F(OverlayHostPanels, NodeSettingsHidesTheNodeListUnderIt) {
    host.addPanel(1, "Node List", QColor(60, 120, 240), namedRows());
    host.setPanelVisible(1, true);
    host.setPanelVisible(7, true);
    const QRect list = host.panel(1)->geometry();
    const QRect settings = host.panel(7)->geometry();
    ASSERT_TRUE(list.intersects(settings)) << "the two share the right of the view";
    const QImage both = host.grab().toImage();
    host.setPanelVisible(1, false);
    const QImage alone = host.grab().toImage();
    // Below Node Settings the list's names read; under it nothing of them shows.
    const QRect below(list.left() + 24, settings.bottom() + 1, list.width() - 48,
                      list.bottom() - settings.bottom() - 24);
    ASSERT_GT(below.height(), 40);
    // The names must be readable where nothing covers them, or the low contrast asked for next
    // could come from an empty list.
    EXPECT_GE(contrastInside(both, below), legibleContrast);
    EXPECT_LE(shownThrough(both, alone, settings, 20), illegibleContrast);
}

} // namespace
} // namespace velloran::app::overlaytest
