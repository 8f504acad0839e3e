#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace velloran::app {

namespace theme {

// The preferred size fitted to an available rectangle: each side limited to `fraction` of the
// available side (at least 1 px), raised to the minimum and cut to the available side. An empty
// rectangle gives the preferred size unchanged.
QSize fittedSize(QSize preferred, const QRect& available, double fraction, QSize minimum);

} // namespace theme

// The top-left corner that centres `size` on the rectangle's integer centre.
QPoint centredTopLeft(const QRect& available, QSize size);

// Resizes a top-level window to the preferred size fitted to 92 % of its screen's available
// area (at least 640 by 400) and centres it there; without any screen it takes the preferred
// size and stays where it is. A null window is left alone.
void fitToScreen(QWidget* window, QSize preferred);

} // namespace velloran::app
