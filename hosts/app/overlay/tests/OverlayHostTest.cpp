/*
 * Drives the overlay host through its setters and buttons and compares the result with signal
 * counts, widget geometry, visibility and the margins of the node graph. The host asks and does
 * not act on its own: a press sends a request, and the state changes when the owner calls a setter
 * such as setGraphShown. Mode, window size, an open groom, the timeline and pinned names all feed
 * one layout, so many tests loop over modes and sizes and read geometry after each change. Most
 * call openGroom first, since without a groom the controls are disabled or hidden. The later tests
 * load a sample document to check that framed nodes stay clear of rails and panels.
 */
#include "overlayHostFixture.h"

#include "../../ui/tests/screenshotChecks.h"
#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/BrushRail.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/PanelRail.h"
#include "app/overlay/readoutRuns.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/Timeline.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ShadowText.h"
#include "app/ui/brushList.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "brush/brushToolCatalog.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QTest>

namespace velloran::app::overlaytest {
namespace {

using Mode = OverlayHost::Mode;

TEST_F(OverlayHostTest, DeclaresTheTwelveSignalsInOrder) {
    const QMetaObject& meta = OverlayHost::staticMetaObject;
    std::vector<std::string> names;
    // Starting at methodOffset leaves out the signals inherited from QWidget and QObject. The
    // metaobject lists signals in the order of their declaration, so the comparison fixes the
    // order as well as the names.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            names.push_back(meta.method(i).name().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"undoRequested", "redoRequested", "renderRequested",
                                               "frameAllRequested", "graphToggleRequested",
                                               "graphCloseRequested", "presetsRequested",
                                               "modeChanged", "openRequested", "newRequested",
                                               "placeRequested", "fileDropped"}));
    // Signals come before slots and other methods in the metaobject, so the first declared signal
    // has local index 0.
    EXPECT_EQ(meta.indexOfSignal("undoRequested()") - meta.methodOffset(), 0);
}

TEST_F(OverlayHostTest, ButtonsEmitTheirRequests) {
    // click() does nothing on a disabled button, and some of these are disabled until a groom is
    // open.
    openGroom();
    struct Case {
        const char* button;
        const char* signal;
    };
    for (const Case& c :
         {Case{"undoButton", "undoRequested"}, Case{"redoButton", "redoRequested"},
          Case{"renderButton", "renderRequested"}, Case{"frameButton", "frameAllRequested"},
          Case{"graphButton", "graphToggleRequested"}, Case{"presetsButton", "presetsRequested"}}) {
        find<QAbstractButton>(c.button)->click();
        EXPECT_EQ(takeSignals(), (SignalCounts{{c.signal, 1}})) << c.button;
    }
    // The close button is shown together with the graph. Showing the graph through the setter
    // sends nothing, so the one signal counted below comes from the click.
    host.setGraphShown(true, 3);
    find<QAbstractButton>("closeGraphButton")->click();
    EXPECT_EQ(takeSignals(), (SignalCounts{{"graphCloseRequested", 1}}));
}

TEST_F(OverlayHostTest, ATabPressClosesTheGraphFirstThenSwitches) {
    openGroom();
    // With the graph closed there is nothing to close, so a press on another tab sends modeChanged
    // alone.
    pressTab(1);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"modeChanged", 1}}));
    EXPECT_EQ(host.mode(), Mode::Look);
    host.setGraphShown(true, 5);
    std::vector<std::string> order;
    // The signal counts do not tell which signal came first, so two handlers write their names to
    // a shared list in the order they are called.
    QObject::connect(&host, &OverlayHost::graphCloseRequested,
                     [&] { order.push_back("graphCloseRequested"); });
    // The host must already be in the new mode when its listeners hear of it; a handler that reads
    // host.mode() would otherwise act on the old one.
    QObject::connect(&host, &OverlayHost::modeChanged, [&](Mode mode) {
        order.push_back("modeChanged");
        EXPECT_EQ(host.mode(), mode) << "switched after the signal";
    });
    pressTab(2);
    EXPECT_EQ(order, (std::vector<std::string>{"graphCloseRequested", "modeChanged"}));
    // Read before takeSignals, which clears what the spies have recorded.
    EXPECT_EQ(spies["modeChanged"]->last()[0].value<Mode>(), Mode::Cards);
    takeSignals();
    // The graph is still up, as nobody answered the request with setGraphShown(false). A press on
    // the current tab therefore asks for the close again but sends no modeChanged, because the
    // mode stays the same.
    pressTab(2);
    EXPECT_EQ(takeSignals(), (SignalCounts{{"graphCloseRequested", 1}}));
    // The setter moves the tabs to the new mode without a signal, so an owner that reacts to
    // modeChanged by calling setMode cannot start a loop.
    host.setMode(Mode::Export);
    EXPECT_EQ(find<Segmented>("modeTabs")->current(), 3);
    EXPECT_TRUE(takeSignals().empty()) << "setMode emitted";
}

TEST_F(OverlayHostTest, TheMenuButtonNeedsAMenu) {
    find<QAbstractButton>("menuButton")->click();
    EXPECT_TRUE(takeSignals().empty());
    QMenu menu;
    menu.addAction("Open");
    host.setMenu(&menu);
    // The click has to return while the menu is still open, so the menu must be popped up without
    // blocking; a blocking exec would hold the test here.
    find<QAbstractButton>("menuButton")->click();
    EXPECT_TRUE(menu.isVisible());
    auto* button = find<QWidget>("menuButton");
    // A menu is a window of its own and is placed in global coordinates: left edges aligned, with
    // the menu's top 6 below the button's height.
    EXPECT_EQ(menu.pos(), button->mapToGlobal(QPoint(0, button->height() + 6)));
    menu.hide();
}

TEST_F(OverlayHostTest, UndoRedoFollowTheDocument) {
    host.setUndoRedo(false, false, "Undo nothing", "Redo nothing");
    auto* undo = find<RoundButton>("undoButton");
    auto* redo = find<RoundButton>("redoButton");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->toolTip().toStdString(), "Undo nothing");
    EXPECT_EQ(redo->toolTip().toStdString(), "Redo nothing");
    // The two flags are independent: undo becomes available while redo stays off. The tooltips are
    // taken from the caller as they are.
    host.setUndoRedo(true, false, "Undo comb", "Redo");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->toolTip().toStdString(), "Undo comb");
}

TEST_F(OverlayHostTest, EveryIconItNamesIsEmbedded) {
    // An icon loaded from a missing resource path gives an empty picture and no error, so the
    // paths are checked here one by one.
    for (const char* name :
         {"menu", "logo", "undo", "redo", "play", "groups", "layers", "pen", "wave", "sun", "eye",
          "frame", "graph", "close", "falloff_soft", "falloff_linear", "falloff_hard", "more"})
        EXPECT_TRUE(QFile::exists(QString(":/velloran/icons/ui_%1.svg").arg(name))) << name;
    // Brush icons are taken from the catalog, so a tool added there without its picture fails this
    // test. Their files have another prefix than the icons of the interface.
    for (const BrushToolInfo& tool : brushToolCatalog())
        EXPECT_TRUE(QFile::exists(
            QString(":/velloran/icons/velloran_%1.svg").arg(QString::fromStdString(tool.icon))))
            << tool.icon;
}

// Every control's geometry is the rectangle of the layout at each window size and mode.
TEST_F(OverlayHostTest, PlacesEachControlWhereTheLayoutSays) {
    openGroom();
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(800, 600)}) {
        for (const Mode mode : {Mode::Groom, Mode::Look}) {
            host.resize(size);
            host.setMode(mode);
            // Computed inside both loops because the expected rectangles depend on the size and
            // mode just set.
            const theme::OverlayLayout layout = expectedLayout();
            const std::string where = std::to_string(size.width()) + "x" +
                                      std::to_string(size.height()) + " mode " +
                                      std::to_string(static_cast<int>(mode));
            EXPECT_EQ(find<QWidget>("modeTabs")->geometry(), layout.modeTabsRect) << where;
            EXPECT_EQ(viewport->geometry(), host.rect()) << where;
            EXPECT_EQ(host.graphView()->geometry(), host.rect()) << where;
            const QRect title = layout.titleRect;
            // Menu button and logo are centred on the middle of the title rectangle by subtracting
            // 18 and 15. For a title with top 20 and height 44 the middle is 42, so the button
            // starts at y 24 and the logo at y 27.
            const int centre = title.top() + title.height() / 2;
            EXPECT_EQ(find<QWidget>("menuButton")->pos(), QPoint(title.left(), centre - 18))
                << where;
            EXPECT_EQ(find<QWidget>("logo")->pos(), QPoint(title.left() + 48, centre - 15))
                << where;
            EXPECT_EQ(find<QWidget>("documentTitle")->x(), title.left() + 90) << where;
            auto* render = find<QWidget>("renderButton");
            // QRect::right() is the last pixel inside, left + width - 1, hence the + 1. With a
            // right of 1000 and a width of 120 the button starts at 881 and ends at 1000, flush
            // with the rectangle.
            EXPECT_EQ(render->geometry(),
                      QRect(layout.actionsRect.right() - render->sizeHint().width() + 1,
                            layout.actionsRect.top(), render->sizeHint().width(), 44))
                << where;
            // Redo and undo are placed from the render button leftwards in steps of 52, so they
            // move with it when its text makes it wider.
            EXPECT_EQ(find<QWidget>("redoButton")->pos(),
                      QPoint(render->x() - 52, layout.actionsRect.top()))
                << where;
            EXPECT_EQ(find<QWidget>("undoButton")->pos(),
                      QPoint(render->x() - 104, layout.actionsRect.top()))
                << where;
            EXPECT_EQ(find<QWidget>("graphButton")->geometry(), layout.graphButtonRect) << where;
            EXPECT_EQ(find<QWidget>("presetsButton")->geometry().topLeft(),
                      layout.presetsRect.topLeft())
                << where;
            // Just the controls of the current mode are compared, along with the readout that goes
            // with them.
            if (mode == Mode::Groom) {
                EXPECT_EQ(host.brushRail()->geometry(), layout.brushRailRect) << where;
                EXPECT_EQ(host.panelRail()->geometry(), layout.panelRailRect) << where;
                EXPECT_EQ(host.brushBar()->geometry(), layout.brushBarRect) << where;
                EXPECT_EQ(find<QWidget>("brushReadout")->geometry(), layout.brushReadoutRect)
                    << where;
            } else {
                EXPECT_EQ(host.lookCard()->geometry(), layout.lookCardRect) << where;
                EXPECT_EQ(find<QWidget>("refineReadout")->geometry(), layout.refinementRect)
                    << where;
            }
        }
    }
}

TEST_F(OverlayHostTest, AnEmptyHostLaysNothingOutUntilItIsResized) {
    openGroom();
    const QRect bar = host.brushBar()->geometry();
    // An empty size must leave the last layout in place. Laying out at 0 by 0 would give negative
    // widths, for example when side margins are taken off; the next real size brings the layout up
    // to date again.
    host.resize(0, 0);
    EXPECT_EQ(host.brushBar()->geometry(), bar);
    EXPECT_EQ(viewport->geometry().size(), QSize(1280, 720));
    host.resize(1000, 650);
    EXPECT_EQ(viewport->geometry(), QRect(0, 0, 1000, 650));
    EXPECT_EQ(host.brushBar()->geometry(), expectedLayout().brushBarRect);
}

TEST_F(OverlayHostTest, ARelayoutWithNothingChangedMovesNothing) {
    openGroom();
    std::map<QWidget*, QRect> before;
    for (QWidget* child : host.findChildren<QWidget*>())
        before[child] = child->geometry();
    // Groom is already the current mode, so this asks for a layout with nothing changed. A widget
    // created by it would have no entry in the map and be compared with a null rectangle, so it
    // would fail as well.
    host.setMode(Mode::Groom);
    for (QWidget* child : host.findChildren<QWidget*>())
        EXPECT_EQ(child->geometry(), before[child]) << child->objectName().toStdString();
}

TEST_F(OverlayHostTest, ModesShowTheirControls) {
    openGroom();
    struct Row {
        const char* widget;
        bool groom, look, cards, exportMode;
    };
    const Row rows[] = {
        {"brushRail", true, false, false, false},    {"brushBar", true, false, false, false},
        {"brushReadout", true, false, false, false}, {"panelRail", true, false, false, false},
        {"lookCard", false, true, false, false},     {"refineReadout", false, true, false, false},
        {"graphButton", true, true, true, true},     {"presetsButton", true, true, true, true},
        {"cardsPanel", false, false, true, false},   {"exportPanel", false, false, false, true},
    };
    for (const Mode mode : {Mode::Groom, Mode::Look, Mode::Cards, Mode::Export}) {
        host.setMode(mode);
        for (const Row& row : rows) {
            // The columns stand in the numeric order of the modes, Groom 0, Look 1, Cards 2 and
            // Export 3, so the mode's value picks the expected flag. The last member is called
            // exportMode because export is a C++ keyword.
            const bool expected = std::array{row.groom, row.look, row.cards,
                                             row.exportMode}[static_cast<size_t>(mode)];
            EXPECT_EQ(find<QWidget>(row.widget)->isVisible(), expected)
                << row.widget << " in mode " << static_cast<int>(mode);
        }
    }
}

TEST_F(OverlayHostTest, TheModePanelsAndTheTimelineSitAtTheRightAndTheBottom) {
    // The mode alone does not bring the panel up; opening the groom afterwards must show it
    // without another setMode.
    host.setMode(Mode::Export);
    EXPECT_FALSE(host.exportPanel()->isVisible()) << "no groom: nothing to export";
    openGroom();
    ASSERT_TRUE(host.exportPanel()->isVisible());
    const int W = host.width();
    const int H = host.height();
    // Expects a panel 316 wide and 24 from the right edge, since 340 = 316 + 24. Its height is
    // what the text needs, limited to the room below y 92 but with that room taken as at least
    // 120. For a window 720 high a reserve of 24 leaves 720 - 92 - 24 = 604.
    const auto expectPanel = [&](QWidget* panel, int bottomReserve) {
        const QRect r = panel->geometry();
        EXPECT_EQ(r.topLeft(), QPoint(W - 340, 92));
        EXPECT_EQ(r.width(), 316);
        // The height its wrapped lines take at that width, within the room.
        ASSERT_TRUE(panel->hasHeightForWidth());
        EXPECT_EQ(r.height(),
                  std::min(panel->heightForWidth(316), std::max(120, H - 92 - bottomReserve)));
    };
    expectPanel(host.exportPanel(), 24);
    // The mode is Export, so this panel is hidden, yet it has to be placed already and be in
    // position when its mode comes.
    expectPanel(host.cardsPanel(), 24);

    EXPECT_FALSE(host.timeline()->isVisible());
    host.setTimelineVisible(true);
    ASSERT_TRUE(host.timeline()->isVisible());
    EXPECT_EQ(host.timeline()->geometry().bottom() + 1, H - 24)
        << "outside the groom mode it sits on the bottom";
    EXPECT_GE(host.timeline()->geometry().height(), 52);
    // With the timeline on show the reserve at the bottom grows from 24 to 92, so at a height of
    // 720 the panel may reach 536 instead of 604.
    expectPanel(host.exportPanel(), 92);

    // Centred where the window is wide enough; on a narrower one it starts after the Graph and
    // Presets buttons of its row rather than covering them.
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(1000, 650)}) {
        host.resize(size);
        const QRect timeline = host.timeline()->geometry();
        // The width wanted is the size hint, at least 640, limited to the window's width less 460.
        // With a hint below 640 a window of 1920 gives 640 starting at x 640, while one of 1000
        // gives 540 starting at 230.
        const int centredWidth =
            std::min(size.width() - 460, std::max(host.timeline()->sizeHint().width(), 640));
        const QRect centred((size.width() - centredWidth) / 2, timeline.top(), centredWidth,
                            timeline.height());
        // The two buttons are taken as one rectangle, so the gap between them counts as occupied.
        const QRect row = find<QWidget>("graphButton")
                              ->geometry()
                              .united(find<QWidget>("presetsButton")->geometry());
        const std::string where =
            std::to_string(size.width()) + "x" + std::to_string(size.height());
        EXPECT_FALSE(timeline.intersects(row)) << where;
        EXPECT_LE(timeline.right(), size.width() - 24) << where;
        if (size.width() == 1920) {
            EXPECT_EQ(timeline, centred) << "a wide window keeps it centred";
        }
    }
    // Back to the first size, because the resizes above left the window at 1000 by 650.
    host.resize(W, H);

    host.setMode(Mode::Groom);
    // In the groom mode the brush bar takes the bottom, so the timeline ends 12 above it and the
    // status line at least 12 above the timeline. Adding 1 to bottom() gives the first row below a
    // widget.
    EXPECT_EQ(host.timeline()->geometry().bottom() + 1, host.brushBar()->geometry().top() - 12);
    host.setStatusText("Simulated 10 frames", false);
    EXPECT_LE(find<QWidget>("statusLine")->geometry().bottom() + 1,
              host.timeline()->geometry().top() - 12);
    host.setTimelineVisible(false);
    EXPECT_FALSE(host.timeline()->isVisible());
}

// The groom's strands readout shares the timeline's row in the groom mode: the timeline
// starts after it where it fits whole there, else it goes above it; on a narrow window it keeps
// the width its controls need, between the rails. The status line stays above it.
TEST_F(OverlayHostTest, TheTimelineKeepsClearOfTheStrandsReadout) {
    openGroom();
    host.setMode(Mode::Groom);
    host.setTimelineVisible(true);
    host.setBrushReadout(5299, 25.6, ReadoutTime::evaluation, {}, {}, 13080, 300);
    host.setStatusText("Simulated 10 frames", false);
    auto* readout = find<QWidget>("brushReadout");
    for (const QSize size :
         {QSize(1920, 1080), QSize(1600, 900), QSize(1280, 720), QSize(1000, 650)}) {
        host.resize(size);
        const std::string where =
            std::to_string(size.width()) + "x" + std::to_string(size.height());
        // Asserted because a hidden readout need not be avoided, and the overlap check below would
        // then prove nothing.
        ASSERT_TRUE(readout->isVisible()) << where;
        const QRect timeline = host.timeline()->geometry();
        EXPECT_FALSE(timeline.intersects(readout->geometry())) << where;
        // The layout may move the timeline or shrink it, but not below its minimum size hint,
        // where its controls would be cut off.
        EXPECT_GE(timeline.width(), host.timeline()->minimumSizeHint().width())
            << where << ": clipped";
        EXPECT_LE(timeline.right(), size.width() - 24) << where;
        EXPECT_FALSE(timeline.intersects(host.brushBar()->geometry())) << where;
        EXPECT_FALSE(timeline.intersects(host.brushRail()->geometry())) << where;
        EXPECT_LE(find<QWidget>("statusLine")->geometry().bottom() + 1, timeline.top() - 12)
            << where;
    }
}

// Outside the groom mode the timeline shares the bottom row with the Graph and Presets buttons,
// and the cards on the right reach down beside it: where its controls do not fit beside the
// buttons it goes above the row, and the cards end above it.
TEST_F(OverlayHostTest, OutsideTheGroomModeTheTimelineKeepsItsWidthAndTheCardsEndAboveIt) {
    openGroom();
    host.setTimelineVisible(true);
    // A simulated groom's: the simulation's buttons take their part of the width.
    host.timeline()->setCacheVisible(true);
    // The window keeps the last size of one mode when the next begins, so each mode but the first
    // is entered at 1000 by 650 and then widened. The layout must not depend on how a size was
    // reached.
    for (const Mode mode : {Mode::Look, Mode::Export, Mode::Cards}) {
        host.setMode(mode);
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(1000, 650)}) {
            host.resize(size);
            const std::string where = std::to_string(int(mode)) + " at " +
                                      std::to_string(size.width()) + "x" +
                                      std::to_string(size.height());
            const QRect timeline = host.timeline()->geometry();
            EXPECT_GE(timeline.width(), host.timeline()->minimumSizeHint().width())
                << where << ": clipped";
            EXPECT_LE(timeline.right(), size.width() - 24) << where;
            // One list serves the three modes, and isVisible picks what is on show. Hidden panels
            // may hold a rectangle that the timeline crosses, which does no harm.
            for (QWidget* other :
                 {find<QWidget>("graphButton"), find<QWidget>("presetsButton"),
                  find<QWidget>("refineReadout"), static_cast<QWidget*>(host.lookCard()),
                  static_cast<QWidget*>(host.exportPanel()),
                  static_cast<QWidget*>(host.cardsPanel())})
                if (other->isVisible())
                    EXPECT_FALSE(timeline.intersects(other->geometry()))
                        << where << ": " << other->objectName().toStdString();
        }
    }
}

TEST_F(OverlayHostTest, WithoutAGroomTheControlsAreDisabledAndDimmed) {
    host.setMode(Mode::Look);
    EXPECT_FALSE(host.lookCard()->isVisible());
    EXPECT_FALSE(find<QWidget>("refineReadout")->isVisible());
    EXPECT_FALSE(host.brushRail()->isVisible());
    EXPECT_FALSE(host.brushBar()->isVisible());
    // These stay visible without a groom and are switched off, while the mode's own controls are
    // hidden.
    for (const char* name : {"modeTabs", "renderButton", "graphButton", "presetsButton"})
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    for (QWidget* widget :
         {static_cast<QWidget*>(host.brushRail()), static_cast<QWidget*>(host.brushBar())}) {
        EXPECT_FALSE(widget->isEnabled());
        // The dimming is a graphics effect set on the widget, so it is read back from there. It
        // must be asserted before use, because graphicsEffect() gives null where none is set.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->opacity(), 0.4);
        EXPECT_TRUE(effect->isEnabled());
    }
    openGroom();
    EXPECT_TRUE(host.lookCard()->isVisible());
    for (const char* name : {"modeTabs", "renderButton", "graphButton", "presetsButton"})
        EXPECT_TRUE(find<QWidget>(name)->isEnabled()) << name;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(host.brushBar()->graphicsEffect());
    EXPECT_EQ(effect->opacity(), 1.0);
    // At full opacity the effect itself is switched off, not just set to 1. An enabled effect has
    // Qt draw the widget into a pixmap first, a cost that buys nothing here.
    EXPECT_FALSE(effect->isEnabled());
}

TEST_F(OverlayHostTest, TheTitleIsElidedToTheRoomBesideTheTabs) {
    host.resize(1440, 800);
    const QString longName = QString("a_very_long_groom_name_").repeated(12) + ".groom";
    const QFont font = theme::uiFont(17, 800);
    const int tabs = find<Segmented>("modeTabs")->sizeHint().width();
    // Half of the width beside the tabs, less 130, and at least 80. With tabs 400 wide this is
    // (1440 - 400) / 2 - 130 = 390.
    const int room = std::max(80, (1440 - tabs) / 2 - 130);
    auto* title = find<ShadowText>("documentTitle");
    openGroom(longName, false);
    const QString shown = QFontMetrics(font).elidedText(longName, Qt::ElideMiddle, room);
    // Makes sure the name really was too long: 0x2026 is the ellipsis that elidedText puts in. If
    // the name fitted whole, the checks below would not test the shortening.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // A second text widget gets the runs that the title is expected to hold. Equal size hints then
    // stand for equal content, so the test needs no access to the title's own runs.
    ShadowText probe;
    probe.setRuns({{shown, font, theme::text(), {}, {}, 0}});
    EXPECT_EQ(title->sizeHint(), probe.sizeHint());

    openGroom(longName, true);
    // With the flag set a yellow second run follows the name, and the name gives up 18 of its room
    // for it: 372 instead of 390 in the example above.
    const QString shorter = QFontMetrics(font).elidedText(longName, Qt::ElideMiddle, room - 18);
    probe.setRuns(
        {{shorter, font, theme::text(), {}, {}, 0}, {"", font, {}, theme::yellow(), {}, 10}});
    EXPECT_EQ(title->sizeHint(), probe.sizeHint());

    host.setDocumentState({}, false);
    probe.setRuns({{"No groom open", font, theme::textDim(), {}, {}, 0}});
    EXPECT_EQ(title->sizeHint(), probe.sizeHint());
}

TEST_F(OverlayHostTest, ShowingTheGraphRaisesTheOverlayAboveIt) {
    openGroom();
    // Keyboard focus goes to a widget of the active window, so the window is activated before the
    // focus is checked.
    host.activateWindow();
    host.setGraphShown(true, 12);
    NodeGraphView* graph = host.graphView();
    EXPECT_TRUE(graph->isVisible());
    EXPECT_TRUE(find<QWidget>("closeGraphButton")->isVisible());
    EXPECT_TRUE(find<QAbstractButton>("graphButton")->isChecked());
    // Qt keeps child widgets in stacking order, bottom first, and raise() and lower() move them
    // within this list. Children that are not widgets are skipped because they have no place in
    // the stack.
    const QObjectList children = host.children();
    std::vector<QWidget*> stack;
    for (QObject* child : children)
        if (auto* widget = qobject_cast<QWidget*>(child))
            stack.push_back(widget);
    ASSERT_EQ(stack.front(), viewport) << "the viewport stays at the bottom";
    EXPECT_EQ(stack[1], graph) << "the graph lies right above the viewport";
    // Either the graph or a widget inside it may hold the focus, so both are accepted.
    EXPECT_TRUE(graph->hasFocus() || QApplication::focusWidget() == graph ||
                graph->isAncestorOf(QApplication::focusWidget()));
    host.setGraphShown(false, 12);
    EXPECT_FALSE(graph->isVisible());
    EXPECT_FALSE(find<QWidget>("closeGraphButton")->isVisible());
    EXPECT_FALSE(find<QAbstractButton>("graphButton")->isChecked());
    // Closing the graph has to give the focus back to the viewport, or key presses would go to a
    // hidden widget.
    EXPECT_EQ(QApplication::focusWidget(), viewport);
}

TEST_F(OverlayHostTest, PinnedLabelsMoveTheGraphMargin) {
    openGroom();
    // 16 clear of the rail as it stands, collapsed, then with its names.
    EXPECT_EQ(host.graphView()->state().viewMargins.left(),
              host.brushRail()->geometry().right() + 1 + 16);
    // Pinning widens both rails at once, so the graph's left margin has to follow. It is checked
    // against x plus expandedWidth(), the width with names, and not just against the rail's
    // present geometry.
    host.setRailLabelsPinned(true);
    EXPECT_TRUE(host.railLabelsPinned());
    EXPECT_EQ(host.graphView()->state().viewMargins.left(),
              host.brushRail()->x() + host.brushRail()->expandedWidth() + 16);
    EXPECT_EQ(host.panelRail()->width(), host.panelRail()->expandedWidth());
    host.setMode(Mode::Look);
    EXPECT_EQ(host.graphView()->state().viewMargins.left(), 60) << "no brush rail in Look";
    // A right margin is measured from the window's right edge: the window's width less the left
    // edge of what stands there, plus 16 of clearance. For a card at x 940 in a window of 1280 it
    // is 340 + 16 = 356.
    EXPECT_EQ(host.graphView()->state().viewMargins.right(),
              host.width() - host.lookCard()->x() + 16);
    host.setMode(Mode::Groom);
    host.setRailLabelsPinned(false);
    EXPECT_EQ(host.graphView()->state().viewMargins.left(),
              host.brushRail()->geometry().right() + 1 + 16);
}

TEST_F(OverlayHostTest, PinnedPanelNamesMoveTheGraphsRightMargin) {
    openGroom();
    EXPECT_EQ(host.graphView()->state().viewMargins.right(),
              host.width() - host.panelRail()->x() + 16);
    host.setRailLabelsPinned(true);
    EXPECT_EQ(host.graphView()->state().viewMargins.right(),
              host.width() - host.panelRail()->x() + 16);
    EXPECT_EQ(host.panelRail()->width(), host.panelRail()->expandedWidth());
    host.setMode(Mode::Look);
    EXPECT_EQ(host.graphView()->state().viewMargins.right(),
              host.width() - host.lookCard()->x() + 16)
        << "no panel rail in Look";
    host.setMode(Mode::Groom);
    host.setRailLabelsPinned(false);
    // Written out as a number, 88, where the other checks read the rail's position. The last 16 is
    // the clearance, so the collapsed rail must start 48 + 24 = 72 from the right edge.
    EXPECT_EQ(host.graphView()->state().viewMargins.right(), 48 + 24 + 16);
}

// Between the top bar and the controls at the bottom, the timeline among them once shown.
TEST_F(OverlayHostTest, TheGraphMarginsClearTheTopBarAndTheBottomControls) {
    openGroom();
    // Turns the bottom margin into the y at which the free area ends, so that it can be compared
    // with widget positions directly.
    const auto freeBottom = [&] {
        return host.height() - host.graphView()->state().viewMargins.bottom();
    };
    // Tabs and render button can end at different heights, so the lower of the two counts; + 1
    // steps to the row below it and 16 is the clearance.
    EXPECT_EQ(host.graphView()->state().viewMargins.top(),
              std::max(find<QWidget>("modeTabs")->geometry().bottom(),
                       find<QWidget>("renderButton")->geometry().bottom()) +
                  1 + 16);
    // The readout is the highest of the bottom controls in this mode and sets the margin. The two
    // checks after it make sure that brush bar and Graph button lie below the free area as well.
    EXPECT_EQ(freeBottom() + 16, find<QWidget>("brushReadout")->geometry().top());
    EXPECT_LT(freeBottom(), host.brushBar()->y());
    EXPECT_LT(freeBottom(), find<QWidget>("graphButton")->y());
    host.setTimelineVisible(true);
    EXPECT_EQ(freeBottom() + 16, host.timeline()->y());
    host.setTimelineVisible(false);
    host.setMode(Mode::Look);
    // In Look the readout of the brush is gone, and the higher one of the Graph button and the
    // refinement readout takes its place.
    EXPECT_EQ(freeBottom() + 16, std::min(find<QWidget>("graphButton")->y(),
                                          find<QWidget>("refineReadout")->geometry().top()));
}

// Node Settings or a panel of the rail, opened over the graph, is asked for at each framing.
TEST_F(OverlayHostTest, AnOpenSidePanelNarrowsTheGraphsFreeArea) {
    openGroom();
    host.addPanel(7, "Node Settings", Qt::blue, new QLabel("Node Settings"));
    host.addPanel(1, "Node List", Qt::blue, new QLabel("Node List"));
    const NodeGraphView& graph = *host.graphView();
    // The limit without panels, kept for the end of the test: closing both must bring the free
    // area back to just this.
    const double right = host.width() - graph.state().viewMargins.right();
    EXPECT_EQ(graph.freeArea().right(), right);
    host.setPanelVisible(7, true);
    EXPECT_EQ(graph.freeArea().right(), host.panel(7)->x() - 24);
    host.setPanelVisible(1, true);
    // With both open the leftmost one decides. The free area then ends 24 before its edge, not 16
    // as beside a rail.
    EXPECT_EQ(graph.freeArea().right(), std::min(host.panel(1)->x(), host.panel(7)->x()) - 24);
    host.setPanelVisible(7, false);
    host.setPanelVisible(1, false);
    EXPECT_EQ(graph.freeArea().right(), right);
}

// The sample as a user first meets it: the rails' names pinned (the default, applied before a
// file opens), its nodes placed by the automatic layout and the graph open, at the window's
// default size and others.
TEST_F(OverlayHostTest, TheFirstLayoutPutsNoNodeUnderARailName) {
    const std::unique_ptr<GroomDocument> sample =
        GroomDocument::open(VELLORAN_SAMPLES_DIR "/sample.groom");
    ASSERT_NE(sample, nullptr);
    openGroom("sample.groom");
    host.setRailLabelsPinned(true);
    for (const QSize size : {QSize(1440, 860), QSize(1280, 680), QSize(1920, 1040)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        host.resize(size);
        // The order matters: the size is set first, then the document gives the view its nodes,
        // and setGraphShown is told their number. The events are then handled so that the framing
        // is complete before rectangles are read.
        host.graphView()->setDocument(sample.get());
        host.setGraphShown(true, static_cast<int>(host.graphView()->state().nodes.size()));
        QApplication::processEvents();
        // Guards the loop below, which would pass without a check if the view had no nodes.
        ASSERT_EQ(host.graphView()->state().nodes.size(), 14u);
        // The brush rail counts with its full rectangle, while the panel rail is tested name by
        // name for its seven labels.
        std::vector<QRect> names{host.brushRail()->geometry()};
        for (int i = 0; i < 7; ++i)
            names.push_back(host.panelRail()->labelRect(i));
        for (const NodeItem& node : host.graphView()->state().nodes) {
            // The view fills the host, so a rectangle in the view's coordinates can be compared
            // with the rails' without a conversion.
            const QRectF placed = host.graphView()->nodeViewRect(node.name);
            EXPECT_TRUE(QRectF(host.rect()).contains(placed)) << node.name;
            for (const QRect& name : names)
                EXPECT_FALSE(placed.intersects(name)) << node.name << " under a rail's names";
        }
        // Closed again so that the next size starts with an opening graph, as the first one does.
        host.setGraphShown(false, 0);
    }
    // The sample is destroyed when the test ends, before the fixture's host, so the view has to
    // let go of its pointer first.
    host.graphView()->setDocument(nullptr);
}

// The nodes in one long row, as a preset places them: framed whole between the rails, with and
// without their names, however far out that takes the zoom.
TEST_F(OverlayHostTest, AWideGraphIsFramedClearOfBothRails) {
    const std::unique_ptr<GroomDocument> sample =
        GroomDocument::open(VELLORAN_SAMPLES_DIR "/sample.groom");
    ASSERT_NE(sample, nullptr);
    const std::vector<NodeSummary> nodes = sample->nodes();
    // Puts the nodes 200 apart on one line. Node 0 stands at x 0 and node 13 at 2600, far wider
    // than either window, so the view has to zoom out to fit them.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        ASSERT_EQ(sample->setNodePosition(nodes[i].name, 200.0f * float(i), 0.0f), "");
    openGroom("sample.groom");
    for (const bool pinned : {false, true})
        for (const QSize size : {QSize(1440, 860), QSize(1280, 680)}) {
            SCOPED_TRACE(testing::Message() << (pinned ? "names pinned " : "") << size.width()
                                            << "x" << size.height());
            host.setRailLabelsPinned(pinned);
            host.resize(size);
            host.graphView()->setDocument(sample.get());
            host.setGraphShown(true, static_cast<int>(nodes.size()));
            QApplication::processEvents();
            ASSERT_EQ(host.graphView()->state().nodes.size(), nodes.size());
            for (const NodeItem& node : host.graphView()->state().nodes) {
                const QRectF placed = host.graphView()->nodeViewRect(node.name);
                EXPECT_FALSE(placed.intersects(host.brushRail()->geometry())) << node.name;
                EXPECT_FALSE(placed.intersects(host.panelRail()->geometry())) << node.name;
                // Stronger than the two checks before it: the node must lie wholly inside the free
                // area, so it also stays clear of the top bar and the controls at the bottom.
                EXPECT_TRUE(host.graphView()->freeArea().contains(placed)) << node.name;
            }
            host.setGraphShown(false, 0);
        }
    host.graphView()->setDocument(nullptr);
}

// Each mode's panel on the right is kept clear of the framed graph, as the rails' names are.
TEST_F(OverlayHostTest, TheModePanelsCoverNoNodeOfTheFramedGraph) {
    const std::unique_ptr<GroomDocument> sample =
        GroomDocument::open(VELLORAN_SAMPLES_DIR "/sample.groom");
    ASSERT_NE(sample, nullptr);
    openGroom("sample.groom");
    host.resize(1440, 860);
    host.graphView()->setDocument(sample.get());
    // The graph open in Groom mode, then a mode picked, as a user switches.
    host.setGraphShown(true, static_cast<int>(host.graphView()->state().nodes.size()));
    QApplication::processEvents();
    for (const Mode mode : {Mode::Cards, Mode::Export, Mode::Look}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The graph stays open across the switch, so the view has to frame its nodes anew for each
        // panel without being reopened.
        host.setMode(mode);
        QApplication::processEvents();
        // The three panels have unrelated pointer types, and the conditional operator needs a
        // common one, hence the casts to QWidget*.
        QWidget* panel = mode == Mode::Cards    ? static_cast<QWidget*>(host.cardsPanel())
                         : mode == Mode::Export ? static_cast<QWidget*>(host.exportPanel())
                                                : static_cast<QWidget*>(host.lookCard());
        ASSERT_TRUE(panel->isVisible());
        ASSERT_EQ(host.graphView()->state().nodes.size(), 14u);
        for (const NodeItem& node : host.graphView()->state().nodes)
            EXPECT_FALSE(host.graphView()->nodeViewRect(node.name).intersects(panel->geometry()))
                << node.name << " under the panel";
    }
    host.setGraphShown(false, 0);
    host.graphView()->setDocument(nullptr);
}

// Cards, Export and the Look card lie over the graph: its names must not read through them.
TEST_F(OverlayHostTest, TheModePanelsHideWhatLiesUnderThem) {
    openGroom();
    // Stands in for the graph's names: 40 lines of white text over the whole window, so there is
    // writing behind whichever panel the mode shows.
    auto* writing = new QLabel(&host);
    QString rows;
    for (int row = 0; row < 40; ++row)
        rows += QString("scatter  interpolate  clump  curl  noise  ").repeated(8) + "\n";
    writing->setText(rows);
    writing->setStyleSheet("color: white; font-size: 15px;");
    writing->setGeometry(host.rect());
    // Order matters here. The label goes to the bottom first and the viewport then goes below it,
    // which leaves the writing above the viewport and beneath the panels.
    writing->lower();
    host.viewport()->lower();
    writing->show();
    for (const Mode mode : {Mode::Cards, Mode::Export, Mode::Look}) {
        host.setMode(mode);
        QApplication::processEvents();
        QWidget* panel = mode == Mode::Cards    ? static_cast<QWidget*>(host.cardsPanel())
                         : mode == Mode::Export ? static_cast<QWidget*>(host.exportPanel())
                                                : static_cast<QWidget*>(host.lookCard());
        ASSERT_TRUE(panel->isVisible()) << static_cast<int>(mode);
        // Two pictures are taken, with the writing and without it. What differs between them is
        // the writing that shows through, so the panel's own text does not disturb the
        // measurement.
        const QImage written = host.grab().toImage();
        writing->hide();
        const QImage bare = host.grab().toImage();
        writing->show();
        // The measure is first tried where no panel lies. If the writing could not be read even
        // there, a low value under the panel would mean nothing.
        EXPECT_GE(shownThrough(written, bare, QRect(300, 120, 300, 300), 0), legibleContrast)
            << "the names read where no panel covers them";
        EXPECT_LE(shownThrough(written, bare, panel->geometry(), 24), illegibleContrast)
            << static_cast<int>(mode);
    }
}

TEST_F(OverlayHostTest, TheBrushPillNamesACollapsedRailsTool) {
    host.resize(1920, 1200); // tall enough for the rail to end above the Graph button
    openGroom();
    auto* pill = find<GlassPanel>("brushPill");
    host.setBrushMode("", false);
    EXPECT_FALSE(pill->isVisible()) << "no current tool";
    host.setBrushMode("comb", false);
    ASSERT_TRUE(pill->isVisible());
    const QRect current = host.brushRail()->currentButtonRect();
    // The pill starts 12 clear of the rail and is centred on the current tool's button: with the
    // middle of the button at y 300 and a height of 30 it starts at 285.
    EXPECT_EQ(pill->x(), host.brushRail()->geometry().right() + 1 + 12);
    EXPECT_EQ(pill->y(), current.center().y() - pill->height() / 2);
    auto* label = pill->findChild<QLabel*>();
    // The label is rich text: the name, then the key in a span. The tests look at the start and at
    // the key and leave the styling between them free.
    EXPECT_TRUE(label->text().startsWith(theme::brushLabel("comb") + " <span"));
    EXPECT_TRUE(label->text().contains(">B</span>"));
    // With the flag set the pill names Select and its key S, although the tool is still comb.
    host.setBrushMode("comb", true);
    EXPECT_TRUE(label->text().startsWith("Select <span"));
    EXPECT_TRUE(label->text().contains(">S</span>"));

    // The pill replaces names that a collapsed rail does not show, so it goes when the rail widens
    // or is hidden by the mode, and comes back without another setBrushMode.
    host.setRailsExpanded(true, false);
    EXPECT_FALSE(pill->isVisible()) << "the expanded rail shows the names";
    host.setRailsExpanded(false, false);
    EXPECT_TRUE(pill->isVisible());
    host.setMode(Mode::Look);
    EXPECT_FALSE(pill->isVisible());
    host.setMode(Mode::Groom);
    EXPECT_TRUE(pill->isVisible());

    // On a short window the rail runs the full height: its last tool lies beside the Graph button.
    host.resize(900, 640);
    host.setBrushMode("freeze", false);
    // The place the pill would take, worked out from its size hint because a hidden pill may keep
    // an old geometry. The 13 is the + 1 after right() and the gap of 12 used above.
    const QRect pillRect(host.brushRail()->geometry().right() + 13,
                         host.brushRail()->currentButtonRect().center().y() -
                             pill->sizeHint().height() / 2,
                         pill->sizeHint().width(), pill->sizeHint().height());
    const bool overlaps = find<QWidget>("brushReadout")->geometry().intersects(pillRect) ||
                          find<QWidget>("graphButton")->geometry().intersects(pillRect) ||
                          find<QWidget>("presetsButton")->geometry().intersects(pillRect);
    EXPECT_TRUE(overlaps) << "the rail takes the full height and the graph button moves beside it";
    // Expected hidden because its place is taken, which the check above has established. The tool
    // and the collapsed rail alone would have it shown.
    EXPECT_FALSE(pill->isVisible());
}

} // namespace
} // namespace velloran::app::overlaytest
