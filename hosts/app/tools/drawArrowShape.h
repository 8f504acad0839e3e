#pragma once

#include "reference/PhotoPoint.h"
#include "reference/strokeArrowShape.h"

#include <vector>

class QColor;
class QPainter;

namespace velloran::app {

// The points as one polyline; a single point as a dot of the pen's width, none as nothing.
void drawPolyline(QPainter& painter, const std::vector<PhotoPoint>& points);

// A flow arrow's line and head in a cosmetic 2-pixel pen of the colour, round caps, no fill.
void drawArrowShape(QPainter& painter, const StrokeShape& shape, const QColor& color);

} // namespace velloran::app
