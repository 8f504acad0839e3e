#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QStaticText>
#include <QString>

#include <chrono>
#include <cstddef>
#include <vector>

class QPainter;

namespace velloran::app {

class GraphPaintCache;
struct GraphViewState;

// Texts laid out once and kept from one paint to the next, by font and text, so that a repaint
// lays out only the texts it has not drawn before (a change of font or zoom lays them out anew).
class GraphTextCache {
public:
    // The text laid out in `font`, at most `limit` texts being kept per font.
    const QStaticText& text(const QFont& font, const QString& text);
    // How many texts are kept.
    std::size_t size() const;
    void clear() { fonts_.clear(); }

    static constexpr int limit = 8192;

private:
    struct FontTexts {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    std::vector<FontTexts> fonts_;
};

// Paints the graph into an area of `size` view pixels, every colour from the current theme: the
// sheet, backdrops, wires, the dragged wire, nodes (the selection on top, the current node
// last), then in view pixels the rubber band and the dragged wire's message. The painter is
// left as found. With `kept` the paint draws afresh only what changed since the paint that last
// used it: its texts under any painter; under a painter that scales nothing its wire layer, and
// the node pictures that pictureNodes drew, where a node's picture still shows it (the rest are
// drawn and asked for). Without, everything is drawn for this paint only; the pixels differ by
// no more than the rounding of one more blend (2 of 255 in a channel). With a `dirty` rectangle
// (view pixels) only the items that reach into it are drawn: a drag repaints the little it
// moved.
void paintGraph(QPainter& painter, const GraphViewState& state, const QSize& size,
                GraphPaintCache* kept = nullptr, const QRect& dirty = QRect());

// Draws the node pictures that the last paint with `kept` asked for, as many as `budget` allows,
// so that the next paints lay them instead of drawing the nodes; for the idle thread, as a paint
// never draws pictures. True while some remain. Nothing after the view zoomed, panned by a
// fraction of a pixel or changed its theme since that paint: the next paint asks again.
bool pictureNodes(GraphPaintCache& kept, const GraphViewState& state,
                  std::chrono::microseconds budget);

// The theme's text colour over tinted headers, else ink or white, whichever reads on `header`.
QColor headerTextColor(const QColor& header);
// "3.5 ms" below 10, "13 ms" from 10; empty below 0.05 ms and for a time that is not finite.
QString evaluationTimeText(double milliseconds);
// The dragged wire's message box: 14 right of and below its anchor (view pixels), the text's
// advance + 20 wide up to 360, 26 high, moved left so that it ends 8 before the widget's right
// edge at the latest.
QRectF wireMessageBox(const QPointF& anchor, double textAdvance, int widgetWidth);
// Where QPainter::drawText puts the top-left corner of a one-line text of `extent` in `rect` for
// the alignment `flags`.
QPointF labelPosition(const QRectF& rect, int flags, const QSizeF& extent);
// The part of the rounded rectangle above top + `height`, as clipping would leave it.
QPainterPath roundedTopBand(const QRectF& rect, double radius, double height);

} // namespace velloran::app
