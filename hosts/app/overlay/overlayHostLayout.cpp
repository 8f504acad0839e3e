/*
 * Keeps the overlay's widgets placed, stacked and shown according to the mode, the document and
 * the window size. The setters store their state and mostly end in relayout(), which measures the
 * widgets, has theme::layoutOverlay() turn the measures into rectangles, and applies them. The
 * timeline, the graph margins and the panels follow in that order, as each depends on geometry set
 * before it. refreshDocumentState() then has the last word on what is visible, since it knows both
 * the mode and whether a groom is open. Until ready_ is set, the functions that measure or place
 * widgets return early or skip that part.
 */
#include "app/graph/NodeGraphView.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/BrushRail.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/overlay/PanelRail.h"
#include "app/overlay/raiseInOrder.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/Timeline.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/OverlayLayout.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ShadowText.h"
#include "app/ui/brushList.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <vector>

namespace velloran::app {
namespace {

// Dims a control while no groom is open; the effect is made once and only enabled then.
void dimUnlessOpen(QWidget* widget, bool open) {
    // The cast gives null both without an effect and with one of another type; in that case the
    // new effect replaces it, and the widget takes ownership.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(open ? 1.0 : 0.4);
    // While a groom is open the effect is disabled rather than left at full opacity, so the widget
    // is painted directly without an offscreen copy.
    effect->setEnabled(!open);
}

} // namespace

// Shows the widgets by mode alone; the relayout at the end hides again those that also need an
// open groom. The tab index is the enum's value, so the tabs must stand in the order of Mode.
void OverlayHost::setMode(Mode mode) {
    mode_ = mode;
    modeTabs_->setCurrent(static_cast<int>(mode));
    const bool groom = mode == Mode::Groom;
    const bool look = mode == Mode::Look;
    for (QWidget* widget :
         {static_cast<QWidget*>(brushRail_), static_cast<QWidget*>(brushBar_),
          static_cast<QWidget*>(brushReadout_), static_cast<QWidget*>(panelRail_)})
        widget->setVisible(groom);
    lookCard_->setVisible(look);
    refineReadout_->setVisible(look);
    cardsPanel_->setVisible(mode == Mode::Cards);
    exportPanel_->setVisible(mode == Mode::Export);
    graphButton_->show();
    presetsButton_->show();
    // Slots 0 to 6 close on leaving the groom mode. Slot 7 is left alone here because it goes with
    // the graph and is closed by setGraphShown().
    if (!groom)
        for (int slot = 0; slot <= 6; ++slot)
            setPanelVisible(slot, false);
    relayout();
}

// The order counts: relayout() measures the title, so its text must be new by then, and the
// timeline looks at which readouts are visible. relayout() also returns early for an empty size,
// so the document state is refreshed separately.
void OverlayHost::setDocumentState(const QString& fileName, bool modified) {
    documentName_ = fileName;
    modified_ = modified;
    refreshTitle();
    refreshDocumentState();
    relayout();
}

void OverlayHost::setGraphShown(bool shown, int nodeCount) {
    graphShown_ = shown;
    // This already runs a relayout with the new graphShown_, and another follows at the end once
    // the views have been shown or hidden.
    setNodeCount(nodeCount);
    graphButton_->setChecked(shown);
    graphView_->setVisible(shown);
    closeGraphButton_->setVisible(shown);
    if (shown) {
        // Raising the graph and then the remaining widgets gives the order viewport, graph,
        // controls. Skipping the second step would leave the controls covered by the graph.
        graphView_->raise();
        // raise() moves a widget within its parent's list of children, so the loop walks over a
        // copy.
        const QObjectList children = this->children();
        for (QObject* child : children)
            if (auto* widget = qobject_cast<QWidget*>(child);
                widget && widget != viewport_ && widget != graphView_)
                widget->raise();
        graphView_->setFocus();
    } else {
        // The panel in slot 7 closes together with the graph, and the keyboard focus goes back to
        // the viewport instead of staying on a hidden view.
        setPanelVisible(7, false);
        viewport_->setFocus();
    }
    relayout();
}

// The count changes the button's text and with it the width that relayout() has to reserve.
void OverlayHost::setNodeCount(int count) {
    nodeCount_ = count;
    graphButton_->setDimText(tr("%n nodes", nullptr, count) + QStringLiteral("   Tab"));
    relayout();
}

void OverlayHost::setBrushMode(const std::string& mode, bool select) {
    brushMode_ = mode;
    selectMode_ = select;
    // The rail comes first: the pill is placed beside the button that the rail reports as current.
    brushRail_->setCurrent(mode, select);
    refreshBrushPill();
}

// Pinned names widen the rails for good, which changes the overlay's hints and the graph's
// margins, so this needs a relayout and not only a new pill.
void OverlayHost::setRailLabelsPinned(bool pinned) {
    brushRail_->setLabelsPinned(pinned);
    panelRail_->setLabelsPinned(pinned);
    refreshBrushPill();
    relayout();
}

void OverlayHost::setRailsExpanded(bool brushRail, bool panelRail) {
    brushRail_->setExpanded(brushRail, false);
    panelRail_->setExpanded(panelRail, false);
    // A rail wider than its collapsed width covers the pill's place, and this call then hides it.
    refreshBrushPill();
}

void OverlayHost::setTimelineVisible(bool visible) {
    timelineShown_ = visible;
    timeline_->setVisible(visible);
    relayout();
}

// The title is shortened to the window's width, so it is refreshed before relayout() measures it.
// Resize events can arrive before ready_ is set; then relayout() returns at once too.
void OverlayHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (ready_)
        refreshTitle();
    relayout();
    if (!ready_)
        return;
    if (promptShown())
        placePrompt();
}

// The one place that sets the overlay's geometry as a whole. It may be called as often as needed,
// because it works everything out again from the present state. The steps below read geometry set
// by earlier ones, so they can't be reordered freely.
void OverlayHost::relayout() {
    if (!ready_ || size().isEmpty())
        return;
    const int H = height();
    viewport_->setGeometry(rect());
    graphView_->setGeometry(rect());

    // Set before the card's size hint is read below, so the hint can respect the bound. A host 800
    // high allows 648, and a very low one still allows 200.
    lookCard_->setMaxHeight(std::max(H - 152, 200));
    theme::OverlayHints hints;
    hints.size = size();
    hints.railButtons = brushRail_->itemCount();
    hints.railGroups = brushRail_->groupBreakCount();
    hints.panelButtons = static_cast<int>(railButtons_.size());
    const QSize title = titleText_->sizeHint();
    const int renderWidth = renderButton_->sizeHint().width();
    const int presetsWidth = presetsButton_->sizeHint().width();
    // The 90 is the room for the menu button and the logo, and the same offset places the title
    // text below.
    hints.titleSize = QSize(title.width() + 90, 36);
    hints.modeTabsWidth = modeTabs_->sizeHint().width();
    // Undo and Redo each start 52 pixels left of their neighbour, which makes 104 beside the
    // Render button.
    hints.actionsWidth = renderWidth + 104;
    hints.brushBarWidth = brushBar_->sizeHint().width();
    hints.brushReadoutSize = brushReadout_->sizeHint();
    hints.lookCardHeight = lookCard_->sizeHint().height();
    hints.graphButtonSize = graphButton_->sizeHint();
    // With the graph shown, 52 more pixels make room for its close button, which then starts 8
    // pixels after the Presets button.
    hints.presetsWidth = presetsWidth + (graphShown_ ? 52 : 0);
    hints.moveBarClear = mode_ == Mode::Groom;
    // Only pinned names take room for good; a width that comes from hovering is left out, or the
    // layout would move under the pointer.
    hints.railLabelWidth = brushRail_->labelsPinned() ? brushRail_->expandedWidth() : 0;
    hints.refinementSize = refineReadout_->sizeHint();
    const theme::OverlayLayout layout = theme::layoutOverlay(hints, theme::OverlayMetrics{});

    const int left = layout.titleRect.left();
    const int centre = layout.titleRect.top() + layout.titleRect.height() / 2;
    menuButton_->move(left, centre - 18);
    logoLabel_->move(left + 48, centre - 15);
    titleText_->setGeometry(left + 90, centre - title.height() / 2, title.width(), title.height());
    modeTabs_->setGeometry(layout.modeTabsRect);
    // QRect::right() is the last column inside the rectangle, one less than left plus width. With
    // right at 1183 and a width of 100, the button must start at 1183 - 100 + 1 = 1084.
    const int right = layout.actionsRect.right();
    const int top = layout.actionsRect.top();
    renderButton_->setGeometry(right - renderWidth + 1, top, renderWidth, 44);
    redoButton_->move(renderButton_->x() - 52, top);
    undoButton_->move(redoButton_->x() - 52, top);

    // The rail's metrics and position come before the pill, which is placed from the rail's
    // geometry and its current button.
    brushRail_->setMetrics(layout.railButtonSize, layout.railGap, layout.railSeparator);
    brushRail_->move(layout.brushRailRect.topLeft());
    // The pill, the timeline and the open panels, bottom to top.
    std::vector<QWidget*> onTop;
    if (placeBrushPill())
        onTop.push_back(brushPill_);

    panelRail_->setAnchor(layout.panelRailRect.right() + 1, layout.panelRailRect.top());
    brushBar_->setGeometry(layout.brushBarRect);
    brushReadout_->setGeometry(layout.brushReadoutRect);
    const int W = width();
    graphButton_->setGeometry(layout.graphButtonRect);
    presetsButton_->setGeometry(layout.presetsRect.left(), layout.presetsRect.top(), presetsWidth,
                                44);
    closeGraphButton_->move(layout.presetsRect.right() - 43, layout.presetsRect.top());
    refineReadout_->setGeometry(layout.refinementRect);

    // The timeline before the cards on the right, which end above it.
    int panelBottom = H - 24;
    if (timelineShown_) {
        // placeTimeline() reads the geometry of the brush bar and both readouts, so they must have
        // been placed above.
        const QRect placed = placeTimeline(layout);
        timeline_->setGeometry(placed);
        onTop.push_back(timeline_);
        panelBottom = placed.top() - 16;
    }
    // The card is shortened only when it would reach into the timeline's gap. Its bottom edge
    // stays at least 120 below its top, even if it then overlaps the timeline.
    QRect lookCard = layout.lookCardRect;
    if (timelineShown_ && lookCard.bottom() >= panelBottom)
        lookCard.setBottom(std::max(lookCard.top() + 120, panelBottom - 1));
    lookCard_->setGeometry(lookCard);
    // 340 less the panels' width of 316 leaves 24 pixels to the window's edge.
    constexpr int panelInset = 340; // from the right edge to the Cards and Export panels
    const int panelTop = layout.lookCardRect.top();
    const int panelRoom = std::max(120, panelBottom - panelTop);
    constexpr int panelWidth = 316;
    for (QWidget* panel :
         {static_cast<QWidget*>(cardsPanel_), static_cast<QWidget*>(exportPanel_)}) {
        // The bound holds when a panel fits itself to content that grew: it scrolls instead.
        panel->setMaximumHeight(panelRoom);
        // At the panel's width its wrapped lines may need more height than its hint.
        const int fitted = panel->hasHeightForWidth() ? panel->heightForWidth(panelWidth) : -1;
        // Where a panel can't tell its height for a width, the value is -1 and its size hint is
        // used. Whatever is taken, the next line cuts it to the room above the timeline.
        const int height = fitted > 0 ? fitted : panel->sizeHint().height();
        panel->setGeometry(W - panelInset, panelTop, panelWidth, std::min(height, panelRoom));
    }

    // Called after the timeline has its geometry, because the bottom margin may depend on its top
    // edge.
    graphView_->setViewMargins(graphMargins(layout, panelInset));

    // Open panels are added after the pill and the timeline, so they end up above both, and a
    // higher slot lies above a lower one.
    for (int slot = 0; slot < 9; ++slot)
        if (panelVisible(slot)) {
            placePanel(slot);
            onTop.push_back(panels_[static_cast<size_t>(slot)]);
        }
    raiseInOrder(onTop);
    // Runs after the stacking: without a document it raises the empty card, which would otherwise
    // end up under what was just raised.
    refreshDocumentState();
    // The line keeps clear of the controls just placed, the readout among them.
    if (statusPanel_->isVisibleTo(this))
        placeStatusLine();
}

// Works out the rectangle without moving anything, but trusts the geometry of the brush bar and
// the readouts, so relayout() must have placed them. It starts centred at a preferred width and
// then gives way to what shares its row.
QRect OverlayHost::placeTimeline(const theme::OverlayLayout& layout) const {
    const int W = width();
    const int H = height();
    const QSize hint = timeline_->sizeHint();
    // A host 1400 wide with a hint of 600 gives min(940, 640) = 640. At 1000 wide it gives 540,
    // which may be less than the controls need and is then corrected below.
    int w = std::min(W - 460, std::max(hint.width(), 640));
    // Narrower than its controls need it would clip them: it takes the room between the rails
    // (the groom mode's) instead.
    const int least = timeline_->minimumSizeHint().width();
    if (w < least)
        w = std::min(least, mode_ == Mode::Groom
                                ? layout.panelRailRect.left() - layout.brushRailRect.right() - 26
                                : W - 48);
    const int h = std::max(hint.height(), 52);
    // In the groom mode the timeline sits 12 pixels above the brush bar, otherwise 24 above the
    // window's edge. isVisibleTo() asks whether the bar would show with its host, so the answer is
    // right even before the window is on screen.
    int bottom = mode_ != Mode::Groom || !brushBar_->isVisibleTo(this)
                     ? H - 24
                     : brushBar_->geometry().top() - 12;
    int x = (W - w) / 2;
    // What shares its row, on the left (the strands readout, the Graph and Presets buttons) or
    // the right (the refinement readout): the timeline gives up the width that keeps clear of it
    // while its controls still fit, and otherwise goes above it.
    const auto keepClearOf = [&](const QWidget* widget, const QRect& place) {
        // A null widget means that the place always counts; a hidden widget takes no room.
        if ((widget && !widget->isVisibleTo(this)) || !QRect(x, bottom - h, w, h).intersects(place))
            return;
        // Example: the host is 1140 wide, the timeline starts at 250 with a width of 640, and a
        // readout's right() is 303. Then from is 316 and to is 890, so 574 pixels are left. If the
        // controls fit in that, the timeline is narrowed; if not, it keeps its width and moves up.
        const bool left = place.center().x() < W / 2;
        const int from = left ? place.right() + 13 : x;
        const int to = left ? std::min(x + w, W - 24) : place.left() - 13;
        if (to - from >= least) {
            x = from;
            w = to - from;
        } else {
            bottom = place.top() - 8;
        }
    };
    // The order matters, since each call tests the rectangle as the one before left it: a timeline
    // already lifted above the readout may no longer meet the buttons.
    keepClearOf(brushReadout_, brushReadout_->geometry());
    // The two buttons count as one rectangle, so the timeline can't settle in the gap between
    // them.
    keepClearOf(nullptr, layout.graphButtonRect.united(layout.presetsRect));
    keepClearOf(refineReadout_, refineReadout_->geometry());
    return QRect(x, bottom - h, w, h);
}

// Gives the distance from each edge of the host that the controls cover, plus a clearance, so the
// graph can keep its content in the free area.
QMargins OverlayHost::graphMargins(const theme::OverlayLayout& layout, int panelInset) const {
    // Where the rails and panels are once laid out: their hover widths come and go, their pinned
    // names stay.
    constexpr int clearance = 16;
    const bool groom = mode_ == Mode::Groom;
    const int left = groom ? layout.brushRailRect.left() +
                                 (brushRail_->labelsPinned() ? brushRail_->expandedWidth()
                                                             : brushRail_->collapsedWidth()) +
                                 clearance
                           : 60;
    int right = 60;
    // With a host 1200 wide, a rail rectangle whose right() is 1175 and a rail 56 wide, the margin
    // is 24 + 56 + 16 = 96.
    if (groom)
        right = width() - layout.panelRailRect.right() - 1 +
                (panelRail_->labelsPinned() ? panelRail_->expandedWidth()
                                            : panelRail_->collapsedWidth()) +
                clearance;
    else if (mode_ == Mode::Look)
        right = width() - layout.lookCardRect.left() + clearance;
    else
        right = panelInset + clearance;
    // bottom() is the last row inside a rectangle, so 1 is added to get the first free row below
    // the lowest of the three.
    const int top = std::max({layout.titleRect.bottom(), layout.modeTabsRect.bottom(),
                              layout.actionsRect.bottom()}) +
                    1 + clearance;
    // Looks for the highest top edge among the controls at the bottom. Each mode adds its own, and
    // the distance from there to the host's lower edge becomes the margin.
    int bottomTop = std::min(layout.graphButtonRect.top(), layout.presetsRect.top());
    if (groom)
        bottomTop = std::min({bottomTop, layout.brushBarRect.top(), layout.brushReadoutRect.top()});
    if (mode_ == Mode::Look)
        bottomTop = std::min(bottomTop, layout.refinementRect.top());
    if (timelineShown_)
        bottomTop = std::min(bottomTop, timeline_->geometry().top());
    return {left, top, right, height() - bottomTop + clearance};
}

// Builds the title from the stored name and the modified flag. It doesn't place the label, so a
// caller that changes the text follows it with relayout().
void OverlayHost::refreshTitle() {
    const bool open = !documentName_.isEmpty();
    ShadowText::Run name;
    name.text = open ? documentName_ : tr("No groom open");
    name.font = theme::uiFont(17, 800);
    name.color = open ? theme::text() : theme::textDim();
    // The tabs are measured once they exist; the constructor's last steps refresh the title.
    if (ready_ && width() > 0) {
        // The title is kept out of the centred tabs: 1200 wide with tabs of 300 leaves 450 - 130 =
        // 320 pixels. The lower bound of 80 applies before the modified dot takes its 18, so the
        // smallest room is 62.
        int room = std::max(80, (width() - modeTabs_->sizeHint().width()) / 2 - 130);
        if (modified_)
            room -= 18;
        // Cutting the middle keeps the file's extension visible.
        name.text = QFontMetrics(name.font).elidedText(name.text, Qt::ElideMiddle, room);
    }
    std::vector<ShadowText::Run> runs{name};
    if (modified_) {
        // The dot is a run without text, so it stays visible however much the name is shortened.
        ShadowText::Run dot;
        dot.font = name.font;
        dot.dotColor = theme::yellow();
        dot.gap = 10;
        runs.push_back(dot);
    }
    titleText_->setRuns(std::move(runs));
}

// Combines the mode with whether a groom is open, which an empty documentName_ denies. A widget
// that belongs to a mode and needs a document must be listed here, since setMode() shows it by
// mode alone.
void OverlayHost::refreshDocumentState() {
    if (!ready_)
        return;
    const bool open = !documentName_.isEmpty();
    emptyCard_->setVisible(!open);
    emptyHintLabel_->setText(emptyHint(mode_));
    // The start hint belongs to an open groom. It is only moved if already showing, never brought
    // up from here.
    if (!open)
        startHintCard_->hide();
    else if (startHintCard_->isVisibleTo(this))
        placeStartHint();
    renderButton_->setEnabled(open);
    graphButton_->setEnabled(open);
    presetsButton_->setEnabled(open);
    modeTabs_->setEnabled(open);
    brushReadout_->setVisible(open && mode_ == Mode::Groom);
    refineReadout_->setVisible(open && mode_ == Mode::Look);
    lookCard_->setVisible(open && mode_ == Mode::Look);
    cardsPanel_->setVisible(open && mode_ == Mode::Cards);
    exportPanel_->setVisible(open && mode_ == Mode::Export);
    brushRail_->setEnabled(open);
    brushBar_->setEnabled(open);
    dimUnlessOpen(brushRail_, open);
    dimUnlessOpen(brushBar_, open);
    // The hint's text was set above and may have changed the card's height, so it is placed
    // afterwards.
    if (!open)
        placeEmptyCard();
}

// For changes that need no full relayout. The pill is raised only when it was really shown;
// relayout() instead puts it into its own stacking order.
void OverlayHost::refreshBrushPill() {
    if (placeBrushPill())
        brushPill_->raise();
}

// Returns true only if the pill is now visible, which callers use to decide on raising it. It is
// hidden without a current button, outside the groom mode and while the rail is wider than
// collapsed, since the rail then shows its names itself.
bool OverlayHost::placeBrushPill() {
    if (!ready_)
        return false;
    const QRect current = brushRail_->currentButtonRect();
    if (current.isNull() || mode_ != Mode::Groom ||
        brushRail_->width() > brushRail_->collapsedWidth()) {
        brushPill_->hide();
        return false;
    }
    const QString name = selectMode_ ? tr("Select") : theme::brushLabel(brushMode_);
    const QString text = QStringLiteral("%1 <span style=\"color:%3; font-weight:600\">%2</span>")
                             .arg(name, selectMode_ ? QStringLiteral("S") : QStringLiteral("B"),
                                  theme::textMuted().name());
    // Every animation frame refreshes the pill: the rich text is laid out again only when new.
    if (text != brushPillLabel_->text()) {
        brushPillLabel_->setText(text);
        brushPill_->adjustSize();
    }
    // The size must be settled first, because the pill's height is used to centre it on the
    // button. The 1 turns right() into the rail's outer edge and the 12 is the gap.
    brushPill_->move(brushRail_->geometry().right() + 1 + 12,
                     current.center().y() - brushPill_->height() / 2);
    // Tested after the move, as only then does the geometry tell what the pill would cover. It
    // gives way to a visible readout or button instead of lying over it.
    const QRect pill = brushPill_->geometry();
    for (QWidget* widget :
         {static_cast<QWidget*>(brushReadout_), static_cast<QWidget*>(graphButton_),
          static_cast<QWidget*>(presetsButton_), static_cast<QWidget*>(closeGraphButton_)})
        if (widget->isVisibleTo(this) && widget->geometry().intersects(pill)) {
            brushPill_->hide();
            return false;
        }
    brushPill_->show();
    return true;
}

} // namespace velloran::app
