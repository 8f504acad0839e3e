#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace velloran::app {

// The rounded shape panels, buttons and strips share, antialiased: `rect` filled with `fill`
// at corner radius `radius`, with a 1 px outline inset by half a pixel when `outline` is valid
// and not fully transparent. Small shapes (buttons, segments, tracks) come from the process-wide
// pixmap cache; the painter is left antialiased with the fill as its brush.
void paintGlass(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                const QColor& outline);

} // namespace velloran::app
