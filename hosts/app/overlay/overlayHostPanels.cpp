/*
 * Keeps the overlay's floating panels in a fixed table of slots and decides which are shown, where
 * they sit and what Escape closes. Panels are shown and hidden through setPanelVisible, which also
 * keeps the rail buttons in step and works out a panel's geometry just before it appears. The host
 * filters the events of its frames, so a move or a change of visibility updates the area reported
 * to the rail, and a layout request from Node Settings places that panel again. A slot may be
 * empty, so the table is checked before a frame is used.
 */
#include "app/overlay/BrushBar.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/overlay/PanelRail.h"
#include "app/panels/Timeline.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/ShadowText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>

#include <algorithm>

namespace velloran::app {
namespace {

constexpr int panelSlotCount = 9;
constexpr int railPanelSlots = 6; // slots 0 to 5 have rail buttons and exclude each other
constexpr int nodeListSlot = 1;
constexpr int nodeSettingsSlot = 7;
constexpr int helpSlot = 8;

// The type is tested first because the filter passes in events of every kind, and the cast holds
// only for a key press.
bool isEscape(const QEvent* event) {
    return event->type() == QEvent::KeyPress &&
           static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

} // namespace

bool OverlayHost::hasSlot(int slot) const {
    return slot >= 0 && slot < panelSlotCount && panels_[static_cast<size_t>(slot)];
}

FloatingPanel* OverlayHost::panel(int slot) const {
    return slot >= 0 && slot < panelSlotCount ? panels_[static_cast<size_t>(slot)] : nullptr;
}

// Leaves the new frame hidden and unplaced; setPanelVisible does both. A slot that is already
// filled goes through rebuildPanel, which retires the old frame first, as this only overwrites the
// pointer.
void OverlayHost::addPanel(int slot, const QString& title, const QColor& color, QWidget* content) {
    if (slot < 0 || slot >= panelSlotCount)
        return;
    const auto index = static_cast<size_t>(slot);
    panelTitles_[index] = title;
    panelColors_[index] = color;
    auto* frame = new FloatingPanel(title, color, content, this);
    frame->setObjectName(QStringLiteral("floatingPanel%1").arg(slot));
    frame->hide();
    // Covers a frame that reports itself closed without going through setPanelVisible. Slots 6 to
    // 8 have no rail button to uncheck.
    connect(frame, &FloatingPanel::closed, this, [this, slot] {
        if (slot < railPanelSlots)
            railButtons_[static_cast<size_t>(slot)]->setChecked(false);
    });
    // Every frame reports its moves and visibility to the rail cover; Node Settings its layout.
    frame->installEventFilter(this);
    panels_[index] = frame;
}

// Puts a new frame around the same content widget, so the state held in the content outlives a
// change of title or color.
void OverlayHost::rebuildPanel(int slot, const QString& title, const QColor& color) {
    if (!hasSlot(slot))
        return;
    const auto index = static_cast<size_t>(slot);
    FloatingPanel* old = panels_[index];
    const bool wasVisible = old->isVisibleTo(this);
    QWidget* content = old->content();
    // Taken out before the old frame goes: as its descendant, the content would be deleted with
    // it.
    content->setParent(this);
    old->deleteLater();
    panels_[index] = nullptr;
    addPanel(slot, title, color, content);
    if (wasVisible)
        setPanelVisible(slot, true);
}

void OverlayHost::setPanelVisible(int slot, bool visible) {
    if (!hasSlot(slot))
        return;
    if (slot < railPanelSlots)
        railButtons_[static_cast<size_t>(slot)]->setChecked(visible);
    FloatingPanel* frame = panels_[static_cast<size_t>(slot)];
    if (!visible) {
        frame->hide();
        return;
    }
    // Opening slot 3 while slot 1 is shown hides slot 1 and unchecks its button. Slots 6 to 8
    // neither close others nor get closed here.
    if (slot < railPanelSlots)
        for (int other = 0; other < railPanelSlots; ++other)
            if (other != slot && panelVisible(other)) {
                panels_[static_cast<size_t>(other)]->hide();
                railButtons_[static_cast<size_t>(other)]->setChecked(false);
            }
    placePanel(slot);
    frame->show();
    frame->raise();
}

void OverlayHost::togglePanel(int slot) { setPanelVisible(slot, !panelVisible(slot)); }

bool OverlayHost::panelVisible(int slot) const {
    return hasSlot(slot) && panels_[static_cast<size_t>(slot)]->isVisibleTo(this);
}

// Closes one thing per call and returns whether it found any: help, then the start hint, then the
// panel holding the focus, then the graph. With the focus in slot 3 over an open graph, the first
// call closes slot 3 and the next one asks for the graph to close. Node Settings is passed over,
// so a call with the focus there goes on to the graph.
bool OverlayHost::closeTopmost() {
    if (panelVisible(helpSlot)) {
        setPanelVisible(helpSlot, false);
        return true;
    }
    if (startHintShown()) {
        startHintCard_->hide();
        return true;
    }
    const QWidget* focus = QApplication::focusWidget();
    for (int slot = 0; slot < panelSlotCount; ++slot) {
        if (slot == nodeSettingsSlot || !panelVisible(slot) || !focus ||
            !panels_[static_cast<size_t>(slot)]->isAncestorOf(focus))
            continue;
        setPanelVisible(slot, false);
        return true;
    }
    if (!graphShown_)
        return false;
    emit graphCloseRequested();
    return true;
}

void OverlayHost::keyPressEvent(QKeyEvent* event) {
    // A prompt lies over everything and waits for one of its answers (one may be the Cancel of
    // a running load): Escape closes nothing under it either.
    if (event->key() == Qt::Key_Escape && (promptShown() || closeTopmost()))
        return;
    QWidget::keyPressEvent(event);
}

// Expects a filled slot, since the frame is used unchecked. The result depends on the window size,
// the mode and the current geometry of neighbours such as the brush bar.
void OverlayHost::placePanel(int slot) {
    FloatingPanel* frame = panels_[static_cast<size_t>(slot)];
    const int W = width();
    const int H = height();
    const int reserve = mode_ == Mode::Groom ? 92 : 60;
    if (slot < railPanelSlots) {
        // In Groom at H = 900 the reserve is 92: the Node List gets 900 - 92 - 72 = 736, slot 5 is
        // held to 600 and the others to 580.
        const int w = slot == 2 || slot == 4 ? 380 : 340;
        // Within the window at any height: the content scrolls in what is left. The Node List
        // takes the window's whole height, so a larger window shows more of a large graph.
        const int h = slot == nodeListSlot ? H - reserve - 72
                      : slot == 5          ? std::min(H - reserve - 72, 600)
                                           : std::min(580, H - 72 - 24);
        // Centred on its rail button, then kept in the window. The inner max stops the upper bound
        // falling below 72, which std::clamp requires: H = 700 and h = 580 in Groom would give 28.
        const int y =
            std::clamp(panelRail_->buttonCenterY(slot) - h / 2, 72, std::max(H - h - reserve, 72));
        frame->setGeometry(W - w - 84, y, w, h);
    } else if (slot == 6) {
        const int bottom = brushBar_->y() - 12;
        // Below the top bar even where the brush bar wraps onto a second row.
        const int h = std::min({620, H - reserve - 84, bottom - 72});
        frame->setGeometry((W - 400) / 2, bottom - h, 400, h);
    } else if (slot == nodeSettingsSlot) {
        // 352 is the frame's 340 plus a gap of 12 beside the look card; 364 is 340 plus a margin
        // of 24 at the window's edge. At W = 1600 with the rail but no look card, x is 1600 - 364
        // - 60 = 1176.
        int x0 = lookCard_->isVisibleTo(this) ? lookCard_->x() - 352 : W - 364;
        if (panelRail_->isVisibleTo(this))
            x0 -= 60;
        const int x = std::max(x0, 24);
        int bottom = H - 24;
        for (QWidget* below : {static_cast<QWidget*>(brushBar_), static_cast<QWidget*>(timeline_),
                               static_cast<QWidget*>(refineReadout_)}) {
            // Only a visible widget that shares some columns with the frame raises the bottom.
            // QRect::right() is the last column inside, hence the + 1.
            const QRect r = below->geometry();
            if (below->isVisibleTo(this) && r.left() < x + 340 && r.right() + 1 > x)
                bottom = std::min(bottom, r.top() - 12);
        }
        const int m = std::max(bottom, H - reserve);
        // Taking min and max of the same pair keeps low <= high even in a very short window, as
        // std::clamp needs.
        const int low = std::min(160, m - 72);
        const int high = std::max(160, m - 72);
        const int h = std::clamp(frame->sizeHint().height(), low, high);
        frame->setGeometry(x, 72, 340, h);
    } else {
        const int w = std::min(W - 48, 520);
        const int h = std::min(frame->sizeHint().height(), H - reserve - 72);
        frame->setGeometry((W - w) / 2, std::max((H - h) / 2, 72), w, h);
    }
}

// Rebuilt from all frames each time, so a hidden or replaced panel leaves nothing behind in the
// region.
void OverlayHost::refreshRailCover() {
    QRegion cover;
    for (const FloatingPanel* frame : panels_)
        if (frame && frame->isVisibleTo(this))
            cover += frame->geometry();
    panelRail_->setCover(cover);
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // The filter also sees widgets that are no panels, such as the prompt's text line; their
        // moves leave the cover alone.
        if (std::find(panels_.begin(), panels_.end(), watched) != panels_.end())
            refreshRailCover();
        break;
    default:
        break;
    }
    if (isEscape(event) && watched->objectName() == QLatin1String("promptLine")) {
        hidePrompt();
        return true;
    }
    // Taken from the views only while help or the start hint is open, the two things closeTopmost
    // tries first. Otherwise the focused view gets the key itself.
    if (isEscape(event) && (watched == viewport_ || watched == graphView_) && !promptShown() &&
        (panelVisible(helpSlot) || startHintShown()) && closeTopmost())
        return true;
    if (event->type() == QEvent::LayoutRequest && watched == panels_[nodeSettingsSlot])
        // Queued: the frame's layout settles first, then its new size hint places it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because the panel may have been closed between the request and
                // this queued call.
                if (panelVisible(nodeSettingsSlot)) {
                    placePanel(nodeSettingsSlot);
                    panels_[static_cast<size_t>(nodeSettingsSlot)]->raise();
                }
            },
            Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Gives the whole rectangle of the shown panel that reaches furthest left, not a union: with left
// edges at 1176 and 836 the second is returned. A null rectangle means none is open.
QRect OverlayHost::graphSidePanel() const {
    // The panels of the rail and Node Settings open on the right, over the graph.
    QRect panel;
    const auto widen = [&](int slot) {
        if (!panelVisible(slot))
            return;
        const QRect frame = panels_[static_cast<size_t>(slot)]->geometry();
        if (panel.isNull() || frame.left() < panel.left())
            panel = frame;
    };
    for (int slot = 0; slot < railPanelSlots; ++slot)
        widen(slot);
    widen(nodeSettingsSlot);
    return panel;
}

} // namespace velloran::app
