/*
 * Measures and paints a row of styled text runs. setRuns stores the list and asks for a new layout
 * and a repaint; sizeHint and paintEvent then each walk the runs from left to right and add up the
 * same widths. A spacing changed in one of the two has to change in the other, or the runs no
 * longer fit the hinted size.
 */
#include "app/ui/ShadowText.h"

#include "app/ui/detail/textLine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace velloran::app {

ShadowText::ShadowText(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool ShadowText::setRuns(std::vector<Run> runs) {
    if (runs == runs_)
        return false;
    runs_ = std::move(runs);
    QStringList texts;
    for (const Run& run : runs_)
        texts << run.text;
    setAccessibleName(texts.join(QLatin1Char(' ')));
    updateGeometry();
    update();
    return true;
}

// Only a repaint: the shadow never enters sizeHint, so the layout stays as it is.
void ShadowText::setShadow(bool shadow) {
    shadow_ = shadow;
    update();
}

// A run with gap 6, a dot, a pill and a 40 px text gives 2 + 6 + 40 + 17 + 16 = 81. The starting 2
// px leave room at the right for the shadow's 1 px offset.
QSize ShadowText::sizeHint() const {
    int width = 2;
    int height = 0;
    for (const Run& run : runs_) {
        const QFontMetrics metrics(run.font);
        width += run.gap + detail::textAdvance(run.font, run.text);
        if (run.dotColor.isValid())
            width += 17;
        if (run.pillColor.isValid())
            width += 16;
        height = std::max(height, metrics.height() + (run.pillColor.isValid() ? 6 : 0));
    }
    return QSize(width, 2 + height);
}

void ShadowText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    // Below and to both sides, twice as far down: light from above.
    constexpr int shadowOffsets[4][2] = {{0, 1}, {1, 1}, {-1, 1}, {0, 2}};
    int x = 0;
    for (const Run& run : runs_) {
        x += run.gap;
        if (run.dotColor.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(run.dotColor);
            painter.drawEllipse(QRectF(x, h / 2.0 - 3.5, 7, 7));
            // The 7 px dot and 10 px of space after it.
            x += 17;
        }
        const QFontMetrics metrics(run.font);
        const int advance = detail::textAdvance(run.font, run.text);
        painter.setFont(run.font);
        const bool pill = run.pillColor.isValid();
        if (pill) {
            const int fh = metrics.height();
            const QRectF shape(x, h / 2.0 - fh / 2.0 - 2, advance + 16, fh + 4);
            painter.setPen(Qt::NoPen);
            painter.setBrush(run.pillColor);
            painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
            x += 8;
        } else if (shadow_) {
            painter.setPen(QColor(0, 0, 0, 70));
            for (const auto& [dx, dy] : shadowOffsets)
                detail::drawTextLine(painter, QRect(x + dx, dy, advance + 4, h),
                                     Qt::AlignLeft | Qt::AlignVCenter, run.text);
        }
        painter.setPen(run.color);
        detail::drawTextLine(painter, QRect(x, 0, advance + 4, h), Qt::AlignLeft | Qt::AlignVCenter,
                             run.text);
        // The pill's left 8 px were added before the text; these are its right 8 px, together the
        // 16 that sizeHint counts.
        x += advance + (pill ? 8 : 0);
    }
}

} // namespace velloran::app
