#pragma once

#include <QRectF>
#include <QString>

class QFont;
class QPainter;

namespace velloran::app::detail {

// Lines of text shaped once per font and text and kept in a process-wide cache (user-interface
// thread only): shaping is most of what a caption or a value text costs, and widgets draw the
// same texts on every paint.

// The text's advance in the font, as QFontMetrics::horizontalAdvance gives it.
int textAdvance(const QFont& font, const QString& text);

// The text in the painter's font and pen at the alignment in the rectangle, clipped to it where
// it overflows, as QPainter::drawText(rect, alignment, text) draws one line.
void drawTextLine(QPainter& painter, const QRectF& rect, int alignment, const QString& text);

} // namespace velloran::app::detail
