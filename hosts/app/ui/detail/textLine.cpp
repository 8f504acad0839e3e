#include "app/ui/detail/textLine.h"

#include <QCache>
#include <QFont>
#include <QFontMetrics>
#include <QHashFunctions>
#include <QPainter>
#include <QStaticText>

#include <utility>

namespace velloran::app::detail {
namespace {

// Enough for every caption, label and value text of the windows at once.
constexpr qsizetype shapedTextCapacity = 4096;

// A text shaped in a font: the layout drawn, and the advance as the font's metrics give it
// (which may round a ligature's width differently from the layout's).
struct ShapedLine {
    QStaticText layout;
    int advance = 0;
};

// The font itself rather than QFont::key(): that formats every field as text on each lookup,
// which was two thirds of a relayout of the overlay's controls.
struct LineKey {
    QFont font;
    QString text;

    bool operator==(const LineKey& other) const { return text == other.text && font == other.font; }
};

size_t qHash(const LineKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.font, key.text);
}

const ShapedLine& shapedLine(const QFont& font, const QString& text) {
    static QCache<LineKey, ShapedLine> cache(shapedTextCapacity);
    LineKey key{font, text};
    if (const ShapedLine* line = cache.object(key))
        return *line;
    auto* line = new ShapedLine{QStaticText(text), QFontMetrics(font).horizontalAdvance(text)};
    line->layout.setTextFormat(Qt::PlainText);
    line->layout.prepare(QTransform(), font);
    cache.insert(std::move(key), line);
    return *line;
}

} // namespace

int textAdvance(const QFont& font, const QString& text) {
    if (text.isEmpty())
        return 0;
    return shapedLine(font, text).advance;
}

void drawTextLine(QPainter& painter, const QRectF& rect, int alignment, const QString& text) {
    if (text.isEmpty())
        return;
    const QStaticText& shaped = shapedLine(painter.font(), text).layout;
    const QSizeF size = shaped.size();
    double x = rect.x();
    if (alignment & Qt::AlignRight)
        x += rect.width() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x += (rect.width() - size.width()) / 2;
    double y = rect.y();
    if (alignment & Qt::AlignBottom)
        y += rect.height() - size.height();
    else if (alignment & Qt::AlignVCenter)
        y += (rect.height() - size.height()) / 2;
    // Clipped to the rectangle where the text overflows it, as QPainter::drawText does.
    const bool overflows = !rect.contains(QRectF(QPointF(x, y), size));
    if (overflows) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    painter.drawStaticText(QPointF(x, y), shaped);
    if (overflows)
        painter.restore();
}

} // namespace velloran::app::detail
