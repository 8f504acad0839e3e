#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloran::app {

class GroomDocument;
struct GraphViewState;
struct NodeConnection;

// The graph view's flat item model, rebuilt from the document on every reload. Positions and
// sizes are in scene units.

struct PortItem {
    std::string name;
    // The port type's name as the description gives it ("Strands", ...), unchecked.
    std::string type;
    // Inputs only.
    bool optional = false;

    bool operator==(const PortItem&) const = default;
};

struct NodeItem {
    std::string name;
    std::string type;
    // The description's category; "output" for the Output node.
    std::string category;
    bool bypass = false;
    std::string evaluation = "always";
    // Top-left corner; x is NaN while the node has no position yet.
    QPointF pos;
    QSizeF size;
    std::vector<PortItem> inputs;
    std::vector<PortItem> outputs;
    // A library Script or Compound node's label, else empty.
    std::string label;
    bool updateAvailable = false;

    QRectF rect() const { return QRectF(pos, size); }
    bool operator==(const NodeItem&) const = default;
};

struct WireItem {
    // Indices into the node items of the same rebuild and into their ports.
    int32_t fromNode = -1;
    int32_t toNode = -1;
    int32_t output = 0;
    int32_t input = -1;
    // Cached: rebuilt with the items, recomputed only for wires of moved nodes.
    QPainterPath path;
};

struct BackdropItem {
    QString title;
    QRectF rect;
    QColor color;
};

enum class DragMode : int32_t {
    None = 0,
    Pan = 1,
    MoveNodes = 2,
    Wire = 3,
    Forward = 4,
    Band = 5,
    MoveBackdrop = 6,
    ResizeBackdrop = 7,
};

// Node names to their first item.
using NodeNameIndex = std::unordered_map<std::string, int32_t>;

// --- Geometry ---

// 160 wide; 44 + 18 per row of the longer port list, one row at least.
QSizeF nodeSize(std::size_t inputs, std::size_t outputs);
// Port centres: inputs on the left edge, outputs on the right, row i at y + 28 + 8 + 18 (i + ½).
QPointF inputPortPos(const NodeItem& node, int port);
QPointF outputPortPos(const NodeItem& node, int port);
QRectF bypassToggleRect(const NodeItem& node);
// The wire curve from an output to an input: one cubic forward when the input lies 30 or more
// right of the output, else a loop out right, under the floor y (NaN: 60 under the lower end)
// and into the input from the left.
QPainterPath curvePath(const QPointF& from, const QPointF& to, double floorY);
// curvePath between the wire's ports, under the lower of its two nodes.
QPainterPath wirePath(const std::vector<NodeItem>& nodes, const WireItem& wire);

// --- Reading the document ---

// The graph's "backdrops": members of the wrong type read as their defaults ("Backdrop", 0, 0,
// 200, 150, sizes raised to 1); a "color" of three elements, each a number or a boolean with a
// number first, is clamped to 0..255 and truncated, anything else keeps `defaultColor`.
std::vector<BackdropItem> readBackdrops(const nlohmann::json& graph, const QColor& defaultColor);
// The description's "inputs" or "outputs" (by `key`) as ports; entries that are no objects name
// no port and are skipped. Only inputs are optional.
std::vector<PortItem> descriptionPorts(const nlohmann::json& description, const char* key,
                                       bool inputs);
// One item per node in document order, ports from its description, positioned from the
// document, else from `placed`, else unplaced.
std::vector<NodeItem> readNodeItems(const GroomDocument& document,
                                    const std::map<std::string, QPointF>& placed);
NodeNameIndex nodeNameIndex(const std::vector<NodeItem>& nodes);
// Places every node whose x is NaN in columns by longest path from the sources, seven columns a
// band, each further down its column where it would cover a node placed before, and records the
// places in `placed`.
void layoutUnplaced(std::vector<NodeItem>& nodes, const std::vector<NodeConnection>& connections,
                    const NodeNameIndex& index, std::map<std::string, QPointF>& placed);
// `wanted`, else the first place a layout row at a time down its column where a node of `size`
// meets none of the placed nodes.
QPointF freeNodePlace(const std::vector<NodeItem>& nodes, const QPointF& wanted,
                      const QSizeF& size);
// The connections whose nodes and input name match items, in order, with their paths; an output
// name that matches none draws from output 0.
std::vector<WireItem> readWires(const std::vector<NodeItem>& nodes,
                                const std::vector<NodeConnection>& connections,
                                const NodeNameIndex& index);

struct RebuildOutcome {
    // The current node was gone and the last selected node took its place.
    bool currentNodeChanged = false;
    // The viewed node is gone; the caller clears it.
    bool viewNodeGone = false;
};

// Backdrops, nodes, placement, wires and the selection from the document; only clears the items
// without one.
RebuildOutcome rebuildGraphItems(GraphViewState& state, const GroomDocument* document);

// --- Hit tests (scene units) ---

// The topmost node whose rectangle holds the point, -1 when none.
int nodeAt(const std::vector<NodeItem>& nodes, const QPointF& point);

struct PortHit {
    int node = -1;
    int port = -1;
    bool output = false;
};

// The first port within 11 units, node by node, outputs before inputs.
std::optional<PortHit> portAt(const std::vector<NodeItem>& nodes, const QPointF& point);
// The first wire within 5 units of the point, -1 when none.
int wireAt(const std::vector<WireItem>& wires, const QPointF& point);

struct BackdropHit {
    int index = -1;
    bool onGrip = false;
};

// The last backdrop whose resize grip or title band holds the point; its body is no hit.
BackdropHit backdropAt(const std::vector<BackdropItem>& backdrops, const QPointF& point);
// The first node whose bypass toggle holds the point, -1 when none.
int bypassToggleAt(const std::vector<NodeItem>& nodes, const QPointF& point);

// --- Selection rules ---

// The names that name nodes, each once at its first place.
std::vector<std::string> existingSelection(const std::vector<std::string>& names,
                                           const NodeNameIndex& index);
// `start` with every node the scene band meets appended in node order; the current node, when
// listed, moved to the end so that it stays current.
std::vector<std::string> bandSelection(const std::vector<NodeItem>& nodes, const QRectF& sceneBand,
                                       std::vector<std::string> start,
                                       const std::string& currentNode);

} // namespace velloran::app
