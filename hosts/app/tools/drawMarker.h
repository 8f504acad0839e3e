#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

namespace velloran::app {

// Paints marker `number` at `centre`: a filled disc when paired, else a ring, with its number
// beside it; faded when occluded, a white ring and number when highlighted.
void drawMarker(QPainter& painter, QPointF centre, int number, QColor color, bool paired,
                bool highlighted, bool occluded);

} // namespace velloran::app
