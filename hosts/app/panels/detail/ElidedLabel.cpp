/*
 * Draws the label's text shortened to the current width, measured afresh at each paint.
 */
#include "app/panels/detail/ElidedLabel.h"

#include <QPainter>

namespace velloran::app::detail {

// Only the width may shrink to nothing; the height stays that of a plain label.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

} // namespace velloran::app::detail
