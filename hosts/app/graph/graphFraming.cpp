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

GraphFit fitInView(const QRectF& bounds, const QSize& size, const QMargins& margins,
                   bool keepLeftEdge) {
    const QRectF free(margins.left(), margins.top(),
                      std::max(size.width() - margins.left() - margins.right(), 100),
                      std::max(size.height() - margins.top() - margins.bottom(), 100));
    GraphFit fit;
    fit.zoom = std::clamp(std::min(free.height() / bounds.height(), free.width() / bounds.width()),
                          0.55, 1.0);
    fit.pan = free.center() - bounds.center() * fit.zoom;
    if (keepLeftEdge && free.width() < bounds.width() * fit.zoom)
        fit.pan.setX(free.left() - bounds.left() * fit.zoom);
    return fit;
}

} // namespace velloran::app
