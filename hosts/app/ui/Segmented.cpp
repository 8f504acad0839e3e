/*
 * Paints a row of labelled segments on one pill-shaped strip and reports left presses on them.
 * segmentRects computes the geometry from the items and the current width, and painting, hit tests
 * and tooltips all call it, so they agree. sizeHint repeats its sums and must change with it.
 * Setting items or the current index from code emits nothing; only a press does.
 */
#include "app/ui/Segmented.h"

#include "app/ui/detail/textLine.h"
#include "app/ui/paintGlass.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace velloran::app {
namespace {

// Labels are measured in the current segment's weight, so the strip does not change width when
// the current segment changes.
QFont segmentMeasureFont(int fontSize) { return theme::uiFont(fontSize, 800); }

} // namespace

Segmented::Segmented(QWidget* parent) : QWidget(parent), background_(theme::panelFill()) {
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

// With no items the result is 0, an index no segment has. The size becomes an int before 1 is
// taken off, as an unsigned 0 would wrap round. With three items, 5 gives 2 and -1 gives 0.
int Segmented::clampedIndex(int index) const {
    return std::clamp(index, 0, std::max(int(items_.size()) - 1, 0));
}

void Segmented::setItems(std::vector<Item> items) {
    items_ = std::move(items);
    // A shorter list may no longer reach the current index: going from five items to three turns 4
    // into 2.
    current_ = clampedIndex(current_);
    updateGeometry();
    update();
}

void Segmented::setCurrent(int index) {
    current_ = clampedIndex(index);
    update();
}

void Segmented::setBackground(const QColor& color) {
    background_ = color;
    update();
}

void Segmented::setStretch(bool stretch) {
    stretch_ = stretch;
    update();
}

void Segmented::setSegmentHeight(int height) {
    segmentHeight_ = height;
    updateGeometry();
}

void Segmented::setPadding(int padding) {
    padding_ = padding;
    updateGeometry();
}

void Segmented::setSegmentPadding(int padding) {
    segmentPadding_ = padding;
    updateGeometry();
}

void Segmented::setFontSize(int pixelSize) {
    fontSize_ = pixelSize;
    updateGeometry();
}

// Rectangles in item order, so their indices match items_. Stretched segments share the width
// equally, and the rest of the division stays free at the right: 200 px, padding 4 and four items
// leave 186, so 46 each and 2 over.
std::vector<QRect> Segmented::segmentRects() const {
    std::vector<QRect> rects;
    // Also keeps the stretch division below from dividing by zero.
    if (items_.empty())
        return rects;
    const QFont font = segmentMeasureFont(fontSize_);
    const int count = int(items_.size());
    const int avail = width() - 2 * (std::max(count - 1, 0) + padding_);
    rects.reserve(items_.size());
    int x = padding_;
    for (const Item& item : items_) {
        const int w =
            stretch_ ? avail / count : detail::textAdvance(font, item.label) + 2 * segmentPadding_;
        rects.emplace_back(x, padding_, w, segmentHeight_);
        x += w + 2;
    }
    return rects;
}

// The padding and the 2 px gaps belong to no segment and give -1.
int Segmented::segmentAt(const QPoint& point) const {
    const std::vector<QRect> rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point))
            return int(i);
    return -1;
}

QSize Segmented::sizeHint() const {
    const QFont font = segmentMeasureFont(fontSize_);
    // One factor of 2 serves both the 2 px gaps and the padding at both ends. Three labels 30 px
    // wide with segment padding 10 and padding 4 give 12 + 150 = 162.
    int width = 2 * (std::max(int(items_.size()) - 1, 0) + padding_);
    for (const Item& item : items_)
        width += detail::textAdvance(font, item.label) + 2 * segmentPadding_;
    return QSize(width, segmentHeight_ + 2 * padding_);
}

// A layout may squeeze the strip to 48 px wide, but not below its full height.
QSize Segmented::minimumSizeHint() const { return QSize(48, sizeHint().height()); }

bool Segmented::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const std::vector<QRect> rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(help->pos()) && !items_[i].toolTip.isEmpty()) {
            // Tied to the segment: the tip goes when the pointer leaves it.
            QToolTip::showText(help->globalPos(), items_[i].toolTip, this, rects[i]);
            return true;
        }
    }
    QToolTip::hideText();
    // An ignored tooltip request goes on to the parent widget, which may have a tip of its own.
    event->ignore();
    return true;
}

void Segmented::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Accepted before the hit test, so a press on a gap or the padding does not reach the parent
    // either.
    event->accept();
    const int index = segmentAt(event->position().toPoint());
    if (index < 0)
        return;
    // Sent for the current segment too, unlike changed. current_ still holds the old index here;
    // if a directly connected slot calls setCurrent with the new one, changed is not sent.
    emit clicked(index);
    if (index != current_) {
        current_ = index;
        update();
        emit changed(index);
    }
}

void Segmented::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Set before the first drawing, so strip, selection and labels fade together.
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QColor panel = theme::panelFill();
    paintGlass(painter, rect(), height() / 2.0, background_,
               background_ == panel ? theme::panelOutline() : QColor());
    const std::vector<QRect> rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const QRect& r = rects[i];
        const Item& item = items_[i];
        const bool isCurrent = int(i) == current_;
        if (isCurrent)
            paintGlass(painter, r, r.height() / 2.0, theme::selectedFill(item.color), QColor());
        // The other labels are drawn at weight 600 but centred in a width measured at 800, so
        // labels keep their place when the selection moves.
        painter.setFont(theme::uiFont(fontSize_, isCurrent ? 800 : 600));
        painter.setPen(isCurrent ? theme::selectedText(item.textColor) : theme::textSoft());
        detail::drawTextLine(painter, r, Qt::AlignCenter, item.label);
    }
}

} // namespace velloran::app
