#pragma once

#include "app/graph/connectionRules.h"
#include "app/graph/graphItems.h"

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velloran::app {

// What the graph view shows and paints: the item model of the last rebuild, the per-node
// timings, notes and messages, the names the view remembers, the view transform and the drag
// state that painting reads. A view point is the scene point × zoom + pan.
struct GraphViewState {
    // Drawing order is document order, for backdrops the order of "backdrops".
    std::vector<NodeItem> nodes;
    std::vector<WireItem> wires;
    std::vector<BackdropItem> backdrops;
    // Milliseconds of each node's last evaluation.
    std::map<std::string, double> nodeStats;
    std::map<std::string, std::string> nodeNotes;
    std::map<std::string, std::string> nodeMessages;
    // The node the viewport shows; empty: the graph's output.
    std::string viewNode;
    // Where layoutUnplaced put nodes that have no stored position; kept across rebuilds.
    std::map<std::string, QPointF> placedPositions;
    // Empty: none. After a selection change it is the last selected name.
    std::string currentNode;
    std::vector<std::string> selection;
    // The rubber band in view pixels while dragging one.
    QRectF band;
    // The band adds to the selection (Ctrl or Shift held at the press).
    bool bandAdditive = false;
    // Where the pressed node was at the press, for a node move.
    QPointF dragStartPos;
    // Why the dragged wire cannot connect where it hovers.
    QString wireMessage;
    int32_t selectedWire = -1;
    int32_t selectedBackdrop = -1;
    // The backdrop being moved or resized, its rectangle at the press and the nodes it carries.
    int32_t dragBackdrop = -1;
    QRectF dragBackdropStart;
    std::vector<int32_t> backdropNodes;
    double zoom = 1.0;
    QPointF pan;
    // View pixels covered by the overlay's panels.
    QMargins viewMargins{60, 90, 60, 100};
    bool framed = false;
    DragMode dragMode = DragMode::None;
    // The pointer at the last event, in view pixels, and at the press, in scene units.
    QPointF lastMousePos;
    QPointF pressScenePos;
    // The node pressed for a node move.
    int32_t dragNode = -1;
    int32_t wireFromNode = -1;
    int32_t wireFromOutput = -1;
    // The input a dragged wire was pulled off; -1 for a new wire.
    int32_t wireDetachedNode = -1;
    int32_t wireDetachedInput = -1;
    // The dragged wire's free end, in scene units.
    QPointF wireEnd;

    // Lookups made with the items.
    NodeNameIndex nodeIndexByName;
    DownstreamIndex downstream;

    QPointF toScene(const QPointF& view) const { return (view - pan) / zoom; }
    QPointF toView(const QPointF& scene) const { return scene * zoom + pan; }
    // -1 when no item has that name.
    int nodeIndex(const std::string& name) const {
        const auto found = nodeIndexByName.find(name);
        return found == nodeIndexByName.end() ? -1 : found->second;
    }
    bool isSelected(const std::string& name) const {
        return std::find(selection.begin(), selection.end(), name) != selection.end();
    }
};

} // namespace velloran::app
