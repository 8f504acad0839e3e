/*
 * Turns the document's node graph into items with scene geometry: nodes, wires and backdrops.
 * rebuildGraphItems drives the work in a fixed order, because each stage reads what the one before
 * it wrote: nodes are read and indexed by name, those without a position are laid out, then wires
 * are routed between the final port positions. Wires refer to nodes by list index, so nodes, name
 * index and wires are replaced together. The hit tests search these items in scene coordinates,
 * while the NodeGraphView methods keep the selection in step with them and convert to and from
 * view coordinates.
 */
#include "app/graph/graphItems.h"

#include "app/document/GroomDocument.h"
#include "app/graph/GraphViewState.h"
#include "app/graph/NodeGraphView.h"
#include "app/graph/detail/jsonFields.h"
#include "app/graph/graphGeometry.h"
#include "app/ui/graphColors.h"

#include <QPainterPathStroker>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran::app {

namespace geo = graphgeometry;
using nlohmann::json;

namespace {

// A colour component as the backdrop reads it: a number or a boolean, clamped to 0..255 while
// still a double (a value such as 1e30 fits no int), then truncated toward zero.
std::optional<int> backdropColorComponent(const json& value) {
    double number = 0.0;
    if (value.is_boolean())
        number = value.get<bool>() ? 1.0 : 0.0;
    else if (value.is_number())
        number = value.get<double>();
    else
        return std::nullopt;
    // std::clamp passes NaN through, and converting NaN to int is undefined, so it has to be
    // caught before the cast.
    if (std::isnan(number))
        return std::nullopt;
    return static_cast<int>(std::clamp(number, 0.0, 255.0));
}

// Takes exactly three components, and any unusable one rejects the whole colour. The first must be
// a number, while the other two may also be booleans: [255, true, 0] gives (255, 1, 0), but [true,
// 0, 0] gives the fallback.
QColor backdropColor(const json& backdrop, const QColor& fallback) {
    const json* color = graphjson::arrayField(backdrop, "color");
    if (!color || color->size() != 3 || !(*color)[0].is_number())
        return fallback;
    int rgb[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<int> component = backdropColorComponent((*color)[i]);
        if (!component)
            return fallback;
        rgb[i] = *component;
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// The index of the last port of that name, or `missing`.
int32_t lastPortNamed(const std::vector<PortItem>& ports, const std::string& name,
                      int32_t missing) {
    // The test decrements before the body runs, so the unsigned index goes from size - 1 down to 0
    // without wrapping, and an empty list is skipped.
    for (std::size_t i = ports.size(); i-- > 0;)
        if (ports[i].name == name)
            return static_cast<int32_t>(i);
    return missing;
}

// Adding 0.5 puts the point at the middle of the port's row: port 0 sits half a row below the top
// of the port area, port 1 one and a half rows. The port list is not consulted, so any index
// yields a position.
QPointF portPos(const NodeItem& node, int port, double x) {
    return QPointF(x, node.pos.y() + geo::headerHeight + geo::portsTop +
                          (port + 0.5) * geo::portRowHeight);
}

} // namespace

// Inputs and outputs share rows, so the longer list sets the height: 2 inputs and 3 outputs need 3
// rows. A node without ports still gets one row.
QSizeF nodeSize(std::size_t inputs, std::size_t outputs) {
    const std::size_t rows = std::max<std::size_t>({inputs, outputs, 1});
    return QSizeF(geo::nodeWidth, geo::nodeBaseHeight + geo::portRowHeight * double(rows));
}

QPointF inputPortPos(const NodeItem& node, int port) { return portPos(node, port, node.pos.x()); }

QPointF outputPortPos(const NodeItem& node, int port) {
    return portPos(node, port, node.pos.x() + node.size.width());
}

// The right-hand constant is measured from the node's right edge to the toggle's left edge, so it
// includes the toggle's own width.
QRectF bypassToggleRect(const NodeItem& node) {
    return QRectF(node.pos.x() + node.size.width() - geo::bypassToggleRight,
                  node.pos.y() + geo::bypassToggleTop, geo::bypassToggleSize,
                  geo::bypassToggleSize);
}

// Builds a wire's curve. A target at least 30 to the right gets one S-curve; anything nearer or
// further left is led round below floorY. A NaN floorY means no floor is known, and the detour
// then runs 60 below the lower end point.
QPainterPath curvePath(const QPointF& from, const QPointF& to, double floorY) {
    QPainterPath path(from);
    if (to.x() >= from.x() + 30) {
        // The handles reach half the horizontal distance but at least 60, so short wires still
        // leave and arrive horizontally. From (0, 0) to (200, 100), d is 100 and both handles have
        // x = 100.
        const double d = std::max(std::abs(to.x() - from.x()) * 0.5, 60.0);
        path.cubicTo(from.x() + d, from.y(), to.x() - d, to.y(), to.x(), to.y());
        return path;
    }
    // With from (300, 40), to (100, 80) and floorY 200, the run lies at y = 224: the curve swings
    // right with handles at x = 340, returns to x = 300, goes straight to x = 100, then swings
    // left with handles at x = 60 up to the target.
    const double y = std::isnan(floorY) ? std::max(from.y(), to.y()) + 60 : floorY + 24;
    path.cubicTo(from.x() + 40, from.y(), from.x() + 40, y, from.x(), y);
    path.lineTo(to.x(), y);
    path.cubicTo(to.x() - 40, y, to.x() - 40, to.y(), to.x(), to.y());
    return path;
}

// Both node indices must be valid and both nodes placed, since the path is computed from their
// current positions. The lower of the two bottom edges is the floor, so a backward wire passes
// beneath both nodes.
QPainterPath wirePath(const std::vector<NodeItem>& nodes, const WireItem& wire) {
    const NodeItem& from = nodes[std::size_t(wire.fromNode)];
    const NodeItem& to = nodes[std::size_t(wire.toNode)];
    const double floorY = std::max(from.rect().bottom(), to.rect().bottom());
    return curvePath(outputPortPos(from, wire.output), inputPortPos(to, wire.input), floorY);
}

// Entries that are not objects are skipped, so port indices count only the ports kept here. The
// optional flag is read for inputs alone and is false for outputs.
std::vector<PortItem> descriptionPorts(const json& description, const char* key, bool inputs) {
    std::vector<PortItem> ports;
    const json* list = graphjson::arrayField(description, key);
    if (!list)
        return ports;
    ports.reserve(list->size());
    for (const json& entry : *list) {
        if (!entry.is_object())
            continue;
        ports.push_back({graphjson::textField(entry, "name"), graphjson::textField(entry, "type"),
                         inputs && graphjson::boolField(entry, "optional")});
    }
    return ports;
}

std::vector<BackdropItem> readBackdrops(const json& graph, const QColor& defaultColor) {
    std::vector<BackdropItem> backdrops;
    const json* list = graphjson::arrayField(graph, "backdrops");
    if (!list)
        return backdrops;
    for (const json& entry : *list) {
        if (!entry.is_object())
            continue;
        // Sizes are held to at least 1, so a zero or negative stored size still gives a rectangle
        // with positive extent.
        const double h = std::max(graphjson::numberField(entry, "h", 150), 1.0);
        const double w = std::max(graphjson::numberField(entry, "w", 200), 1.0);
        const double y = graphjson::numberField(entry, "y", 0);
        const double x = graphjson::numberField(entry, "x", 0);
        backdrops.push_back(
            {QString::fromStdString(graphjson::textField(entry, "title", "Backdrop")),
             QRectF(x, y, w, h), backdropColor(entry, defaultColor)});
    }
    return backdrops;
}

// Builds one item per node, in the document's order; the list positions become the indices that
// wires and hit tests use. A node without a description keeps empty port lists and the minimum
// size.
std::vector<NodeItem> readNodeItems(const GroomDocument& document,
                                    const std::map<std::string, QPointF>& placed) {
    std::vector<NodeSummary> rows = document.nodes();
    std::vector<NodeItem> nodes;
    nodes.reserve(rows.size());
    for (NodeSummary& row : rows) {
        NodeItem item;
        item.name = std::move(row.name);
        item.type = std::move(row.type);
        item.bypass = row.bypass;
        item.evaluation = std::move(row.evaluation);
        if (const std::shared_ptr<const json> description = document.nodeSpec(item.name)) {
            item.category = graphjson::textField(*description, "category");
            item.inputs = descriptionPorts(*description, "inputs", true);
            item.outputs = descriptionPorts(*description, "outputs", false);
        }
        // Runs after the description is read, so it replaces whatever category the description
        // gave.
        if (item.type == "Output")
            item.category = "output";
        if (item.type == "Compound" || item.type == "Script") {
            const json entry = document.libraryEntry(item.name);
            if (entry.is_object()) {
                item.label = graphjson::textField(entry, "label");
                item.updateAvailable = graphjson::boolField(entry, "updateAvailable");
            }
        }
        // The size depends on the port counts, so it can be set only after both port lists are
        // filled.
        item.size = nodeSize(item.inputs.size(), item.outputs.size());
        float x = 0.0f;
        float y = 0.0f;
        // A position stored in the document wins over one remembered from an earlier layout. With
        // neither, x is set to NaN, the mark by which layoutUnplaced and freeNodePlace recognise a
        // node without a place.
        if (document.nodePosition(item.name, &x, &y))
            item.pos = QPointF(x, y);
        else if (const auto found = placed.find(item.name); found != placed.end())
            item.pos = found->second;
        else
            item.pos = QPointF(std::numeric_limits<double>::quiet_NaN(), 0.0);
        nodes.push_back(std::move(item));
    }
    return nodes;
}

NodeNameIndex nodeNameIndex(const std::vector<NodeItem>& nodes) {
    NodeNameIndex index;
    index.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        index.emplace(nodes[i].name, static_cast<int32_t>(i));
    return index;
}

// Gives a position to each node whose x is NaN and leaves the others where they are. A node's
// column follows its depth in the graph, and long graphs wrap into bands stacked from top to
// bottom. The index must have been built from this same node list.
void layoutUnplaced(std::vector<NodeItem>& nodes, const std::vector<NodeConnection>& connections,
                    const NodeNameIndex& index, std::map<std::string, QPointF>& placed) {
    const auto unplaced = [](const NodeItem& node) { return std::isnan(node.pos.x()); };
    // Besides saving work, this return guarantees at least one node below, which the dereferenced
    // max_element needs.
    if (std::none_of(nodes.begin(), nodes.end(), unplaced))
        return;
    std::vector<std::pair<int32_t, int32_t>> edges;
    edges.reserve(connections.size());
    for (const NodeConnection& connection : connections) {
        const auto from = index.find(connection.from);
        const auto to = index.find(connection.to);
        if (from != index.end() && to != index.end())
            edges.emplace_back(from->second, to->second);
    }
    // Longest path by relaxation; a cycle stops after node count + 1 passes.
    std::vector<int> depth(nodes.size(), 0);
    // Edges A to B, B to C and A to C give depths 0, 1 and 2: C ends up behind B although A also
    // feeds it directly. An acyclic graph leaves through the unchanged pass.
    for (std::size_t pass = 0; pass <= nodes.size(); ++pass) {
        bool changed = false;
        for (const auto& [from, to] : edges)
            if (depth[std::size_t(to)] < depth[std::size_t(from)] + 1) {
                depth[std::size_t(to)] = depth[std::size_t(from)] + 1;
                changed = true;
            }
        if (!changed)
            break;
    }
    // In a cycle depths can exceed the node count: two nodes feeding each other reach 6 after
    // three passes. The per-depth arrays are therefore sized by the deepest value found.
    const int deepest = *std::max_element(depth.begin(), depth.end());
    // The bands are measured with the placed nodes too, so that a node added to a laid-out graph
    // goes to its own band rather than to the top of the first.
    std::vector<int> count(std::size_t(deepest) + 1, 0);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        ++count[std::size_t(depth[i])];
    // The fullest column of a band sets its row count. With 8 columns per band, for example, depth
    // 10 falls in band 1, column 2.
    std::map<int, int> bandRows;
    for (std::size_t d = 0; d < count.size(); ++d)
        if (count[d] > 0) {
            int& rows = bandRows[int(d) / geo::layoutBandColumns];
            rows = std::max(rows, count[d]);
        }
    std::map<int, double> bandTop;
    double top = 0.0;
    // The map iterates in ascending band order, so each top is the sum of the heights and gaps of
    // the bands above it.
    for (const auto& [band, rows] : bandRows) {
        bandTop[band] = top;
        top += rows * geo::layoutRowStep + geo::layoutBandGap;
    }
    // Holds only the nodes that had a position on entry. Nodes placed below are not added; the row
    // counter gives each of them its own cell in its column.
    std::vector<QRectF> taken;
    for (const NodeItem& node : nodes)
        if (!unplaced(node))
            taken.emplace_back(node.pos, node.size);
    const auto covers = [&taken](const QRectF& rect) {
        return std::any_of(taken.begin(), taken.end(),
                           [&rect](const QRectF& other) { return other.intersects(rect); });
    };
    std::vector<int> row(count.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!unplaced(nodes[i]))
            continue;
        const int d = depth[i];
        // Down its column past the nodes placed before this layout.
        QPointF pos;
        // The row counter advances on every try, so a covered cell is passed over for good and the
        // next node of that depth starts below it.
        do {
            pos = QPointF((d % geo::layoutBandColumns) * geo::layoutColumnStep,
                          row[std::size_t(d)]++ * geo::layoutRowStep +
                              bandTop[d / geo::layoutBandColumns]);
        } while (covers(QRectF(pos, nodes[i].size)));
        nodes[i].pos = pos;
        // Remembering the spot lets the next readNodeItems find it, so the node stays put on a
        // rebuild even if the document holds no position for it.
        placed[nodes[i].name] = pos;
    }
}

// Searches straight down from the wanted point in row steps and never changes x. The wanted point
// itself is returned if nothing meets it.
QPointF freeNodePlace(const std::vector<NodeItem>& nodes, const QPointF& wanted,
                      const QSizeF& size) {
    const auto meetsANode = [&](const QPointF& pos) {
        const QRectF rect(pos, size);
        return std::any_of(nodes.begin(), nodes.end(), [&rect](const NodeItem& node) {
            // A node still waiting for layout has NaN for x and occupies no space yet.
            return !std::isnan(node.pos.x()) && node.rect().intersects(rect);
        });
    };
    QPointF pos = wanted;
    while (meetsANode(pos))
        pos.ry() += geo::layoutRowStep;
    return pos;
}

// Connections that cannot be resolved are left out, so a wire's index is not the index of its
// connection. Paths are computed here, which is why layout must already have run.
std::vector<WireItem> readWires(const std::vector<NodeItem>& nodes,
                                const std::vector<NodeConnection>& connections,
                                const NodeNameIndex& index) {
    std::vector<WireItem> wires;
    wires.reserve(connections.size());
    for (const NodeConnection& connection : connections) {
        const auto from = index.find(connection.from);
        const auto to = index.find(connection.to);
        if (from == index.end() || to == index.end())
            continue;
        WireItem wire;
        wire.fromNode = from->second;
        wire.toNode = to->second;
        // An unknown output name falls back to port 0, whereas an unknown input yields -1 and
        // drops the wire. Among ports of the same name, the last one is taken.
        wire.output =
            lastPortNamed(nodes[std::size_t(wire.fromNode)].outputs, connection.output, 0);
        wire.input = lastPortNamed(nodes[std::size_t(wire.toNode)].inputs, connection.input, -1);
        if (wire.input < 0)
            continue;
        wire.path = wirePath(nodes, wire);
        wires.push_back(std::move(wire));
    }
    return wires;
}

// Replaces all items in the state and then reconciles the selection with them. With a null
// document the items stay empty and the selection is left as it was. Signals are left to the
// caller, which learns from the outcome what changed.
RebuildOutcome rebuildGraphItems(GraphViewState& state, const GroomDocument* document) {
    state.nodes.clear();
    state.wires.clear();
    state.backdrops.clear();
    state.nodeIndexByName.clear();
    state.downstream = DownstreamIndex();
    RebuildOutcome outcome;
    if (!document)
        return outcome;

    state.backdrops = readBackdrops(document->graphJson, theme::nodeBody().lighter(140));
    // Backdrop and wire selections are plain indices, so they are checked against the new count;
    // node selections are names and survive reordering.
    if (state.selectedBackdrop >= int32_t(state.backdrops.size()))
        state.selectedBackdrop = -1;

    state.nodes = readNodeItems(*document, state.placedPositions);
    state.nodeIndexByName = nodeNameIndex(state.nodes);
    const std::vector<NodeConnection> connections = document->connections();
    layoutUnplaced(state.nodes, connections, state.nodeIndexByName, state.placedPositions);
    state.wires = readWires(state.nodes, connections, state.nodeIndexByName);
    // Built from the wires rather than the connections, so a connection that produced no wire does
    // not count here.
    state.downstream = DownstreamIndex::of(state.nodes.size(), state.wires);
    if (state.selectedWire >= int32_t(state.wires.size()))
        state.selectedWire = -1;

    // Must come before the current node is replaced, because the replacement is the last name left
    // in the selection.
    std::erase_if(state.selection,
                  [&](const std::string& name) { return state.nodeIndex(name) < 0; });
    if (!state.currentNode.empty() && state.nodeIndex(state.currentNode) < 0) {
        state.currentNode = state.selection.empty() ? std::string() : state.selection.back();
        outcome.currentNodeChanged = true;
    }
    // The view node is only reported as gone; rebuildItems does the resetting through setViewNode.
    outcome.viewNodeGone = !state.viewNode.empty() && state.nodeIndex(state.viewNode) < 0;
    return outcome;
}

// Searches from the end, so where nodes overlap the later one in the list is hit. Returns -1 for a
// miss.
int nodeAt(const std::vector<NodeItem>& nodes, const QPointF& point) {
    for (std::size_t i = nodes.size(); i-- > 0;)
        if (nodes[i].rect().contains(point))
            return static_cast<int>(i);
    return -1;
}

// Returns the first port in range, not the nearest: nodes in list order, and outputs before inputs
// within a node. Squared distances are compared, which avoids a square root.
std::optional<PortHit> portAt(const std::vector<NodeItem>& nodes, const QPointF& point) {
    const auto near = [&](const QPointF& centre) {
        const QPointF d = centre - point;
        return QPointF::dotProduct(d, d) <= geo::portHitRadius * geo::portHitRadius;
    };
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        for (std::size_t i = 0; i < nodes[n].outputs.size(); ++i)
            if (near(outputPortPos(nodes[n], int(i))))
                return PortHit{int(n), int(i), true};
        for (std::size_t i = 0; i < nodes[n].inputs.size(); ++i)
            if (near(inputPortPos(nodes[n], int(i))))
                return PortHit{int(n), int(i), false};
    }
    return std::nullopt;
}

// Each curve is widened to an outline of the hit width first. Testing the bare path would instead
// match the area between the curve and the straight line joining its ends.
int wireAt(const std::vector<WireItem>& wires, const QPointF& point) {
    QPainterPathStroker stroker;
    stroker.setWidth(geo::wireHitWidth);
    for (std::size_t i = 0; i < wires.size(); ++i)
        if (stroker.createStroke(wires[i].path).contains(point))
            return static_cast<int>(i);
    return -1;
}

// Only the grip and the title strip respond; a point elsewhere in the body falls through to
// earlier backdrops in the list. Where grip and title overlap on a low backdrop, the grip wins
// because it is tested first.
BackdropHit backdropAt(const std::vector<BackdropItem>& backdrops, const QPointF& point) {
    for (std::size_t i = backdrops.size(); i-- > 0;) {
        const QRectF& rect = backdrops[i].rect;
        const QRectF grip(rect.right() - geo::backdropGripSize,
                          rect.bottom() - geo::backdropGripSize, geo::backdropGripSize,
                          geo::backdropGripSize);
        if (grip.contains(point))
            return {int(i), true};
        if (QRectF(rect.topLeft(), QSizeF(rect.width(), geo::backdropTitleHeight)).contains(point))
            return {int(i), false};
    }
    return {};
}

int bypassToggleAt(const std::vector<NodeItem>& nodes, const QPointF& point) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (bypassToggleRect(nodes[i]).contains(point))
            return static_cast<int>(i);
    return -1;
}

// Keeps the given order and the first of any repeated name: {a, b, a, x} with x unknown becomes
// {a, b}. The order matters because setSelection makes the last name current.
std::vector<std::string> existingSelection(const std::vector<std::string>& names,
                                           const NodeNameIndex& index) {
    std::vector<std::string> kept;
    for (const std::string& name : names)
        if (index.count(name) && std::find(kept.begin(), kept.end(), name) == kept.end())
            kept.push_back(name);
    return kept;
}

std::vector<std::string> bandSelection(const std::vector<NodeItem>& nodes, const QRectF& sceneBand,
                                       std::vector<std::string> start,
                                       const std::string& currentNode) {
    // A band dragged up or to the left has negative width or height, which is turned positive
    // here.
    const QRectF band = sceneBand.normalized();
    for (const NodeItem& node : nodes)
        if (node.rect().intersects(band) &&
            std::find(start.begin(), start.end(), node.name) == start.end())
            start.push_back(node.name);
    // Moves the current node to the end so that it stays current. With {a, b} selected, a current
    // and c caught by the band, {a, b, c} becomes {b, c, a}. If the current node is not in the
    // list, the last name takes over.
    const auto current = std::find(start.begin(), start.end(), currentNode);
    if (!currentNode.empty() && current != start.end())
        std::rotate(current, current + 1, start.end());
    return start;
}

void NodeGraphView::rebuildItems() {
    // An undo or a refresh may land mid-gesture; the release must not write through indices into
    // items that are gone.
    state_.dragMode = DragMode::None;
    state_.dragNode = -1;
    state_.wireFromNode = -1;
    state_.wireFromOutput = -1;
    state_.wireDetachedNode = -1;
    state_.wireDetachedInput = -1;
    state_.dragBackdrop = -1;
    state_.backdropNodes.clear();
    state_.band = QRectF();
    state_.wireMessage.clear();
    // The signal and setViewNode follow the rebuild, so whatever they trigger already sees the new
    // items.
    const RebuildOutcome outcome = rebuildGraphItems(state_, document_);
    if (outcome.currentNodeChanged)
        emit selectionChanged(state_.currentNode);
    if (outcome.viewNodeGone)
        setViewNode(std::string());
}

// Replaces the node selection and clears any wire or backdrop selection. The last surviving name
// becomes the current node, and the signal is sent only if that differs from before.
void NodeGraphView::setSelection(const std::vector<std::string>& names) {
    state_.selection = existingSelection(names, state_.nodeIndexByName);
    state_.selectedWire = -1;
    state_.selectedBackdrop = -1;
    update();
    const std::string current = state_.selection.empty() ? std::string() : state_.selection.back();
    if (current != state_.currentNode) {
        state_.currentNode = current;
        emit selectionChanged(state_.currentNode);
    }
}

void NodeGraphView::selectBackdrop(int index) {
    // Node selection is dealt with before the backdrop index is written, since changing the node
    // selection can reset that index to -1, as setSelection does.
    selectNode(std::string());
    state_.selectedWire = -1;
    state_.selectedBackdrop = index >= 0 && index < backdropCount() ? index : -1;
    update();
}

// The band arrives in view coordinates and is converted corner by corner. An additive band starts
// from the present selection, otherwise from an empty one.
void NodeGraphView::selectInBand(const QRectF& viewBand, bool additive) {
    const QRectF sceneBand(state_.toScene(viewBand.topLeft()),
                           state_.toScene(viewBand.bottomRight()));
    setSelection(bandSelection(state_.nodes, sceneBand,
                               additive ? state_.selection : std::vector<std::string>(),
                               state_.currentNode));
}

int NodeGraphView::backdropCount() const { return static_cast<int>(state_.backdrops.size()); }

QString NodeGraphView::backdropTitle(int index) const {
    return index >= 0 && index < backdropCount() ? state_.backdrops[std::size_t(index)].title
                                                 : QString();
}

// Given in scene coordinates, unlike the title and grip rectangles below, which are in view
// coordinates. An index out of range gives an empty rectangle.
QRectF NodeGraphView::backdropRect(int index) const {
    return index >= 0 && index < backdropCount() ? state_.backdrops[std::size_t(index)].rect
                                                 : QRectF();
}

QColor NodeGraphView::backdropColor(int index) const {
    return index >= 0 && index < backdropCount() ? state_.backdrops[std::size_t(index)].color
                                                 : QColor();
}

QRectF NodeGraphView::backdropTitleRect(int index) const {
    if (index < 0 || index >= backdropCount())
        return {};
    const QRectF& rect = state_.backdrops[std::size_t(index)].rect;
    // The size is scaled by the zoom along with the position, so the strip on screen matches the
    // one backdropAt tests in scene units.
    return QRectF(state_.toView(rect.topLeft()),
                  QSizeF(rect.width(), geo::backdropTitleHeight) * state_.zoom);
}

QRectF NodeGraphView::backdropGripRect(int index) const {
    if (index < 0 || index >= backdropCount())
        return {};
    const QRectF& rect = state_.backdrops[std::size_t(index)].rect;
    // The same bottom-right square that backdropAt tests, with its top-left corner mapped to the
    // view.
    const QPointF corner(rect.right() - geo::backdropGripSize,
                         rect.bottom() - geo::backdropGripSize);
    return QRectF(state_.toView(corner),
                  QSizeF(geo::backdropGripSize, geo::backdropGripSize) * state_.zoom);
}

} // namespace velloran::app
