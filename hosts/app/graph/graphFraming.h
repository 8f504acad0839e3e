#pragma once

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <optional>

namespace velloran::app {

struct GraphViewState;

// The view's smallest zoom, the wheel's and Frame All's alike.
inline constexpr double minimumZoom = 0.25;

// A view transform: a view point is the scene point × zoom + pan.
struct GraphFit {
    double zoom = 1.0;
    QPointF pan;
};

// Every node and backdrop rectangle united; null without any.
QRectF graphBounds(const GraphViewState& state);
// The part of a view of `size` that the margins leave free, 100 pixels each way at least.
QRectF freeViewArea(const QSize& size, const QMargins& margins);
// Fits scene `bounds` into `free` (view pixels): zoom clamped to `minimumZoom`..1, centred. With
// `keepLeftEdge`, bounds wider than `free` at that zoom start at its left edge instead.
GraphFit fitInView(const QRectF& bounds, const QRectF& free, bool keepLeftEdge);
// How far to pan left so that `part` of the graph (view pixels) ends at `free`'s right edge: 0
// when it already ends inside, none when that would take `graph`'s left edge (view pixels) past
// `free`'s left one.
std::optional<double> panLeftToClear(const QRectF& part, const QRectF& graph, const QRectF& free);

} // namespace velloran::app
