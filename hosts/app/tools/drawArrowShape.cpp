/*
 * Converts photo points to Qt polygons and strokes them with the painter's current pen, which
 * drawArrowShape replaces and does not restore.
 */
#include "app/tools/drawArrowShape.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace velloran::app {

void drawPolyline(QPainter& painter, const std::vector<PhotoPoint>& points) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const PhotoPoint& p : points)
        polygon << QPointF(p.x, p.y);
    // QPainter draws no polyline from fewer than two points.
    if (polygon.size() >= 2)
        painter.drawPolyline(polygon);
    else if (polygon.size() == 1)
        painter.drawPoints(polygon);
}

void drawArrowShape(QPainter& painter, const StrokeShape& shape, const QColor& color) {
    QPen pen(QBrush(color), 2.0, Qt::SolidLine, Qt::RoundCap);
    // Under a painter scaled 4 times, a non-cosmetic pen would stroke 8 pixels wide.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    drawPolyline(painter, shape.points);
    // Passing through the tip joins both sides in one open stroke.
    if (shape.hasHead)
        drawPolyline(painter, {shape.headLeft, shape.tip, shape.headRight});
}

} // namespace velloran::app
