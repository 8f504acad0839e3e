#pragma once

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QSize>

namespace velloran::app {

struct GraphViewState;

// A view transform: a view point is the scene point × zoom + pan.
struct GraphFit {
    double zoom = 1.0;
    QPointF pan;
};

// Every node and backdrop rectangle united; null without any.
QRectF graphBounds(const GraphViewState& state);
// Fits scene `bounds` into the part of a view of `size` that the margins leave free (100 pixels
// each way at least): zoom clamped to 0.55..1, centred. With `keepLeftEdge`, bounds wider than
// the free area start at its left edge instead.
GraphFit fitInView(const QRectF& bounds, const QSize& size, const QMargins& margins,
                   bool keepLeftEdge);

} // namespace velloran::app
