#pragma once

#include <QPointF>
#include <QSize>

#include <vector>

namespace velloran::app {

class MainWindow;

// The window's scripted stroke with each dab drawn offscreen at the view size (a second frame
// when look-dev refines or the frame asks for one, the GPU preview apart), then the stroke
// benchmark line on standard output. True when the stroke was committed; false, reported as the
// stroke reports it or when nothing can be drawn offscreen, otherwise.
bool benchmarkStroke(MainWindow& window, const std::vector<QPointF>& points, QSize viewSize,
                     bool ctrl, bool shift);

} // namespace velloran::app
