/*
 * Works out zoom and pan from plain rectangles, scene units for the graph and view pixels for the
 * free area, without changing the view state.
 */
#include "app/graph/graphFraming.h"

#include "app/graph/GraphViewState.h"

#include <algorithm>

namespace velloran::app {

QRectF graphBounds(const GraphViewState& state) {
    QRectF bounds;
    for (const NodeItem& node : state.nodes)
        bounds |= node.rect();
    for (const BackdropItem& backdrop : state.backdrops)
        bounds |= backdrop.rect;
    return bounds;
}

QRectF freeViewArea(const QSize& size, const QMargins& margins) {
    return QRectF(margins.left(), margins.top(),
                  std::max(size.width() - margins.left() - margins.right(), 100),
                  std::max(size.height() - margins.top() - margins.bottom(), 100));
}

GraphFit fitInView(const QRectF& bounds, const QRectF& free, bool keepLeftEdge) {
    GraphFit fit;
    // Bounds of 1000 x 400 in a free area of 800 x 600 give ratios of 1.5 and 0.8, so the zoom is
    // 0.8.
    fit.zoom = std::clamp(std::min(free.height() / bounds.height(), free.width() / bounds.width()),
                          minimumZoom, 1.0);
    fit.pan = free.center() - bounds.center() * fit.zoom;
    if (keepLeftEdge && free.width() < bounds.width() * fit.zoom)
        fit.pan.setX(free.left() - bounds.left() * fit.zoom);
    return fit;
}

std::optional<double> panLeftToClear(const QRectF& part, const QRectF& graph, const QRectF& free) {
    const double shift = part.right() - free.right();
    if (shift <= 0)
        return 0.0;
    // With a shift of 200, a graph starting at 300 would start at 100; if free starts at 150,
    // there is no answer.
    if (graph.left() - shift < free.left())
        return std::nullopt;
    return shift;
}

} // namespace velloran::app
