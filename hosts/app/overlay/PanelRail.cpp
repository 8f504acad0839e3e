/*
 * Lays out a column of buttons against a fixed right edge and paints their names to the left while
 * the rail is expanded. `progress_` runs from 0 (collapsed) to 1 (expanded) and drives the width
 * in `relayout` and the opacity and slide in `paintEvent`. Hovering or pinning changes it through
 * `setExpanded`. A click on a name is passed to the button of its row, so both act alike.
 */
#include "app/overlay/PanelRail.h"

#include "app/overlay/railFont.h"
#include "app/ui/paintGlass.h"
#include "app/ui/themeColors.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

constexpr int panelRailButton = 48;
constexpr int panelRailRow = 56; // the button and a gap of 8

} // namespace

// Mouse tracking delivers moves without a pressed button, which the hover highlight needs. Each
// animation step stores the progress and lays the rail out again.
PanelRail::PanelRail(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(150);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        relayout();
    });
}

PanelRail::~PanelRail() = default;

// Reparenting hides a widget, hence `show`. The event filter reports the cursor over the button,
// whose mouse events do not come to the rail first.
void PanelRail::addButton(QWidget* button, const QString& label) {
    button->setParent(this);
    button->show();
    button->installEventFilter(this);
    entries_.push_back({button, label});
    labelWidth_ = std::max(labelWidth_, QFontMetrics(railFont()).horizontalAdvance(label));
    relayout();
}

void PanelRail::setAnchor(int right, int top) {
    if (right == anchorRight_ && top == anchorTop_)
        return;
    anchorRight_ = right;
    anchorTop_ = top;
    relayout();
}

// The left edge moves and the buttons shift by the same amount, so they stay still on screen:
// expanded to 200 and at progress 0.5, the width is 124 and the buttons sit at x 76. Seven buttons
// give a height of (42 + 6) * 8 = 384; an empty rail keeps 1.
void PanelRail::relayout() {
    const int width =
        panelRailButton +
        static_cast<int>(std::lround((expandedWidth() - panelRailButton) * progress_));
    const int n = static_cast<int>(entries_.size());
    const int height = std::max((6 * n + std::max(n - 1, 0)) * 8, 1);
    setGeometry(anchorRight_ - width, anchorTop_, width, height);
    for (int i = 0; i < n; ++i)
        entries_[static_cast<size_t>(i)].button->move(width - panelRailButton, panelRailRow * i);
    update();
}

void PanelRail::setExpanded(bool expanded, bool animate) {
    const double target = expanded ? 1.0 : 0.0;
    // A repeated animated call lets the running animation finish. A repeated call without
    // animation returns only when the target is reached; otherwise it goes on to stop the
    // animation and jump.
    if (expanded == expanded_ && (animate || std::abs(progress_ - target) < 1e-6))
        return;
    expanded_ = expanded;
    animation_->stop();
    if (!animate) {
        progress_ = target;
        relayout();
        return;
    }
    // Starting from the current progress lets a reversal halfway go on without a jump.
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->start();
}

// Unpinning under the cursor keeps the rail open, and `leaveEvent` closes it later.
void PanelRail::setLabelsPinned(bool pinned) {
    labelsPinned_ = pinned;
    setExpanded(pinned || underMouse(), false);
}

// In the parent's coordinates; an index out of range gives the middle of the rail.
int PanelRail::buttonCenterY(int index) const {
    if (index >= 0 && index < static_cast<int>(entries_.size()))
        return y() + entries_[static_cast<size_t>(index)].button->geometry().center().y();
    return y() + height() / 2;
}

// In the parent's coordinates and at the fully expanded place, whatever the progress. A name 60
// wide gets a pill of 84, 12 to spare on each side, ending 10 pixels before the button. An index
// out of range throws from `at`.
QRect PanelRail::labelRect(int index) const {
    const Entry& entry = entries_.at(static_cast<size_t>(index));
    const int advance = QFontMetrics(railFont()).horizontalAdvance(entry.label);
    const QRect button = entry.button->geometry();
    const int centre = y() + button.top() + button.height() / 2;
    return {anchorRight_ - panelRailButton - advance - 34, centre - 15, advance + 24, 30};
}

// The region has to be in the parent's coordinates, like `labelRect`; a name it touches at all is
// left out whole.
void PanelRail::setCover(const QRegion& cover) {
    if (cover == cover_)
        return;
    cover_ = cover;
    update();
}

bool PanelRail::labelCovered(size_t index) const {
    return cover_.intersects(labelRect(static_cast<int>(index)));
}

bool PanelRail::labelShown(int index) const {
    return progress_ > 0 && !labelCovered(static_cast<size_t>(index));
}

// The whole width of a row counts, name and button alike; the gaps between rows give -1.
int PanelRail::indexAt(const QPoint& point) const {
    if (point.x() < 0 || point.x() >= width())
        return -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const QRect r = entries_[i].button->geometry();
        if (point.y() >= r.top() && point.y() <= r.bottom())
            return static_cast<int>(i);
    }
    return -1;
}

void PanelRail::paintEvent(QPaintEvent*) {
    if (progress_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = railFont();
    painter.setFont(font);
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (labelCovered(i))
            continue;
        // Expanding, the pills slide in from 12 pixels to the right.
        const QRectF pill = QRectF(labelRect(static_cast<int>(i)).translated(-pos()))
                                .translated((1 - progress_) * 12, 0);
        QColor fill = theme::sheetFill();
        if (static_cast<int>(i) == hovered_)
            fill = fill.lighter(125);
        fill.setAlphaF(static_cast<float>(fill.alphaF() * progress_));
        paintGlass(painter, pill, 10, fill, theme::panelOutline());
        QColor text = theme::text();
        text.setAlphaF(static_cast<float>(progress_));
        painter.setPen(text);
        painter.drawText(pill, Qt::AlignCenter, entries_[i].label);
    }
}

// Only watches: the event goes on to the button.
bool PanelRail::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].button != watched)
                continue;
            const int row = event->type() == QEvent::Enter ? static_cast<int>(i) : -1;
            if (row != hovered_) {
                hovered_ = row;
                update();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PanelRail::mouseMoveEvent(QMouseEvent* event) {
    const int row = progress_ > 0 ? indexAt(event->position().toPoint()) : -1;
    if (row != hovered_) {
        hovered_ = row;
        update();
    }
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Remembers the row for the release; a press in a gap or on a collapsed rail is left to the
// parent.
void PanelRail::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && progress_ > 0) {
        pressed_ = indexAt(event->position().toPoint());
        if (pressed_ >= 0)
            event->accept();
        else
            event->ignore();
        return;
    }
    pressed_ = -1;
    event->ignore();
}

// Counts only when press and release hit the same row, so dragging off cancels. `click` toggles a
// checkable button and emits its signals as a direct click would.
void PanelRail::mouseReleaseEvent(QMouseEvent* event) {
    const int row = indexAt(event->position().toPoint());
    if (pressed_ >= 0 && pressed_ == row && event->button() == Qt::LeftButton)
        if (auto* button =
                qobject_cast<QAbstractButton*>(entries_[static_cast<size_t>(row)].button))
            button->click();
    pressed_ = -1;
}

void PanelRail::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setExpanded(true, true);
}

// Moving onto a child button does not leave the rail. A pinned rail stays open and only repaints
// to drop the highlight.
void PanelRail::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = -1;
    if (labelsPinned_)
        update();
    else
        setExpanded(false, true);
}

} // namespace velloran::app
