/*
 * Turns mouse, wheel and key events into edits of the graph. A press that starts a drag picks a
 * mode and records where it began, moves change only the view's own state, and the release resets
 * the mode and hands the result to the document, which may refuse it. The drag fields in state_
 * carry everything between these steps, and some are item indices that a reload can make stale.
 * Hit tests and item positions are in scene units; panning, the band and repaint areas are in view
 * pixels.
 */
#include "app/graph/NodeGraphView.h"

#include "app/document/GroomDocument.h"
#include "app/graph/graphFraming.h"
#include "app/graph/graphGeometry.h"
#include "app/graph/graphPainting.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace velloran::app {

namespace {

// One wheel notch scales by this much, within the zoom range.
constexpr double wheelZoomStep = 1.15;
// The wheel may enlarge up to this, while fitInView stops at 1.0.
constexpr double wheelZoomMax = 2.5;
// A band whose squared diagonal is this small or smaller is a click, not a band.
constexpr double bandClickSquared = 16;

} // namespace

// sendEvent delivers at once and takes no ownership, so the copy can be freed on return. The copy
// keeps the position as this widget measured it. Without a viewport the event is dropped.
void NodeGraphView::forwardToViewport(const QEvent& event) {
    if (!viewport_)
        return;
    const std::unique_ptr<QEvent> copy(event.clone());
    QCoreApplication::sendEvent(viewport_, copy.get());
}

void NodeGraphView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (isAddNodeOpen())
        hideAddNode();
    if (isPromptOpen())
        closePrompt();
    state_.lastMousePos = event->position();
    state_.pressScenePos = state_.toScene(event->position());
    if (event->modifiers() & Qt::AltModifier) {
        // The mode, not the Alt key, decides where the rest of the drag goes, so the viewport
        // still gets the moves and the release when Alt is let go halfway.
        state_.dragMode = DragMode::Forward;
        forwardToViewport(*event);
        return;
    }
    event->accept();
    if (event->button() == Qt::MiddleButton)
        state_.dragMode = DragMode::Pan;
    else if (event->button() == Qt::LeftButton)
        pressLeft(*event);
}

// Tests from the smallest target to the largest: bypass toggle, port, node, backdrop, wire, empty
// space. The toggle lies inside the node and a port's hit circle reaches into it, so testing the
// node first would make both hard or impossible to press.
void NodeGraphView::pressLeft(QMouseEvent& event) {
    const QPointF point = state_.pressScenePos;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;

    if (const int toggled = bypassToggleAt(state_.nodes, point); toggled >= 0) {
        const NodeItem& node = state_.nodes[std::size_t(toggled)];
        setNodeBypass(node.name, !node.bypass);
        return;
    }
    if (const std::optional<PortHit> port = portAt(state_.nodes, point)) {
        // A drag from an output is a new wire. The detached fields are set to -1 so that the
        // release doesn't take it for one pulled off an input.
        if (port->output) {
            state_.dragMode = DragMode::Wire;
            state_.wireFromNode = port->node;
            state_.wireFromOutput = port->port;
            state_.wireDetachedNode = -1;
            state_.wireDetachedInput = -1;
            state_.wireEnd = point;
        } else {
            const auto wire =
                std::find_if(state_.wires.begin(), state_.wires.end(), [&](const WireItem& w) {
                    return w.toNode == port->node && w.input == port->port;
                });
            // Pressing a wired input picks up its wire: the drag runs from the wire's source, and
            // the input is remembered. The document isn't touched until the release. An input
            // without a wire starts no drag.
            if (wire != state_.wires.end()) {
                state_.dragMode = DragMode::Wire;
                state_.wireFromNode = wire->fromNode;
                state_.wireFromOutput = wire->output;
                state_.wireDetachedNode = port->node;
                state_.wireDetachedInput = port->port;
                state_.wireEnd = point;
            }
        }
        update();
        return;
    }
    if (const int pressed = nodeAt(state_.nodes, point); pressed >= 0) {
        const std::string name = state_.nodes[std::size_t(pressed)].name;
        std::vector<std::string> names = state_.selection;
        const auto listed = std::find(names.begin(), names.end(), name);
        // Ctrl or Shift only edits the selection and starts no drag. An unselected node is added
        // at the end. A selected one is removed with Ctrl, or moved to the end with Shift alone:
        // from a, b, c with a pressed, the list becomes b, c, a.
        if (ctrl || shift) {
            if (listed == names.end())
                names.push_back(name);
            else if (ctrl)
                names.erase(listed);
            else
                std::rotate(listed, listed + 1, names.end());
            setSelection(names);
            return;
        }
        // A plain press on a node that is already selected keeps the whole group, so that the drag
        // can carry it, and only moves the pressed node to the end of the list.
        if (listed == names.end()) {
            selectNode(name);
        } else {
            std::rotate(listed, listed + 1, names.end());
            setSelection(names);
        }
        // Set after the selection, whose listeners may reload the items.
        const int dragged = state_.nodeIndex(name);
        // The node may be gone after such a reload, and then there is nothing to drag.
        if (dragged < 0)
            return;
        state_.dragMode = DragMode::MoveNodes;
        state_.dragNode = dragged;
        state_.dragStartPos = state_.nodes[std::size_t(dragged)].pos;
        return;
    }
    if (const BackdropHit hit = backdropAt(state_.backdrops, point); hit.index >= 0) {
        selectBackdrop(hit.index);
        const QRectF rect = state_.backdrops[std::size_t(hit.index)].rect;
        state_.dragMode = hit.onGrip ? DragMode::ResizeBackdrop : DragMode::MoveBackdrop;
        state_.dragBackdrop = hit.index;
        state_.dragBackdropStart = rect;
        state_.backdropNodes.clear();
        // The nodes a backdrop carries are fixed at the press, by whether their centre lies inside
        // it. Nodes it passes over during the drag are not picked up, and resizing carries none.
        if (!hit.onGrip)
            for (std::size_t i = 0; i < state_.nodes.size(); ++i)
                if (rect.contains(state_.nodes[i].rect().center()))
                    state_.backdropNodes.push_back(int32_t(i));
        return;
    }
    if (const int wire = wireAt(state_.wires, point); wire >= 0) {
        state_.selectedWire = wire;
        // deleteSelected looks at the backdrop first, so one left selected here would be deleted
        // in place of the wire.
        state_.selectedBackdrop = -1;
        state_.selection.clear();
        // Listeners are told only if there was a current node to lose.
        if (!state_.currentNode.empty()) {
            state_.currentNode.clear();
            emit selectionChanged(state_.currentNode);
        }
        update();
        return;
    }
    const bool additive = ctrl || shift;
    if (!additive)
        selectNode(std::string());
    state_.selectedWire = -1;
    state_.dragMode = DragMode::Band;
    // The band is kept in view pixels, unlike the press point used for the hit tests above.
    state_.band = QRectF(event.position(), QSizeF(0, 0));
    state_.bandAdditive = additive;
    update();
}

// Moves items on screen only; the release stores their positions. Returns the scene area to
// repaint, which covers nodes and wires both where they were and where they are now, so that no
// trace stays at the old place.
QRectF NodeGraphView::moveNodesBy(const QPointF& sceneStep, const std::vector<int32_t>& carried) {
    QRectF area;
    std::vector<char> moved(state_.nodes.size(), 0);
    for (const int32_t index : carried) {
        // The list may hold -1 for a name without an item, and it often holds a node twice:
        // dragging node 3 with 3 and 5 selected gives 3, 3, 5. Without the mark, node 3 would move
        // two steps for one.
        if (index < 0 || std::size_t(index) >= state_.nodes.size() || moved[std::size_t(index)])
            continue;
        NodeItem& node = state_.nodes[std::size_t(index)];
        area |= node.rect();
        node.pos += sceneStep;
        area |= node.rect();
        moved[std::size_t(index)] = 1;
    }
    // Only the wires of moved nodes get new curves: a drag of a few nodes in a large graph
    // touches a few wires.
    for (WireItem& wire : state_.wires)
        if (moved[std::size_t(wire.fromNode)] || moved[std::size_t(wire.toNode)]) {
            // A Bezier curve stays within the rectangle of its control points, so this covers the
            // wire without working out its exact bounds.
            area |= wire.path.controlPointRect();
            wire.path = wirePath(state_.nodes, wire);
            area |= wire.path.controlPointRect();
        }
    return area;
}

void NodeGraphView::updateSceneArea(const QRectF& area) {
    if (area.isNull())
        return;
    // Badges, pills and outlines reach this far outside an item, in scene units.
    constexpr double overhang = 40;
    // The overhang is added before the conversion, so it scales with the zoom: 40 units become 20
    // pixels at zoom 0.5. The 2 pixels added afterwards don't scale.
    const QRectF grown = area.adjusted(-overhang, -overhang, overhang, overhang);
    update(QRectF(state_.toView(grown.topLeft()), state_.toView(grown.bottomRight()))
               .toAlignedRect()
               .adjusted(-2, -2, 2, 2));
}

// The view area the dragged wire and its message may cover at this moment. The move handler takes
// it before and after changing the free end and repaints both together. It is empty when the
// source index names no node.
QRectF NodeGraphView::draggedWireArea() const {
    if (state_.wireFromNode < 0 || state_.wireFromNode >= int(state_.nodes.size()))
        return {};
    const NodeItem& source = state_.nodes[std::size_t(state_.wireFromNode)];
    const QPointF from = outputPortPos(source, state_.wireFromOutput);
    const QRectF curve = curvePath(from, state_.wireEnd, std::nan("")).controlPointRect();
    const QRectF view(state_.toView(curve.topLeft()), state_.toView(curve.bottomRight()));
    // Where the message box can be: its widest at the free end.
    const QRectF box = wireMessageBox(state_.toView(state_.wireEnd), 360, width());
    return view.adjusted(-4, -4, 4, 4) | box.adjusted(-2, -2, 2, 2);
}

void NodeGraphView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    const QPointF delta = position - state_.lastMousePos;
    state_.lastMousePos = position;
    // Cases that return have already asked for the small area they changed, or need no repaint.
    // Those that break out of the switch repaint the whole view.
    switch (state_.dragMode) {
    case DragMode::Pan:
        state_.pan += delta;
        break;
    case DragMode::MoveNodes:
        if (state_.dragNode >= 0) {
            // The mouse step is in view pixels and the nodes are in scene units, hence the
            // division: 10 pixels at zoom 0.5 are 20 units. The pressed node goes in by index, in
            // case the selection doesn't list it.
            std::vector<int32_t> carried{state_.dragNode};
            for (const std::string& name : state_.selection)
                carried.push_back(state_.nodeIndex(name));
            updateSceneArea(moveNodesBy(delta / state_.zoom, carried));
        }
        return;
    case DragMode::Wire: {
        // Has to be taken before the free end moves, or the old curve would stay on screen.
        const QRectF before = draggedWireArea();
        state_.wireEnd = state_.toScene(position);
        state_.wireMessage.clear();
        const std::optional<PortHit> port = portAt(state_.nodes, state_.wireEnd);
        if (state_.wireFromNode >= 0 && port) {
            if (!port->output)
                state_.wireMessage = connectionProblem(state_.wireFromNode, state_.wireFromOutput,
                                                       port->node, port->port);
            else if (port->node != state_.wireFromNode)
                state_.wireMessage = tr("Outputs don't connect to outputs: drop it on an input");
        }
        update((before | draggedWireArea()).toAlignedRect());
        return;
    }
    case DragMode::Forward:
        forwardToViewport(*event);
        return;
    case DragMode::Band:
        state_.band.setBottomRight(position);
        break;
    case DragMode::MoveBackdrop:
    case DragMode::ResizeBackdrop: {
        if (state_.dragBackdrop < 0 || state_.dragBackdrop >= backdropCount())
            break;
        QRectF& rect = state_.backdrops[std::size_t(state_.dragBackdrop)].rect;
        const QRectF& start = state_.dragBackdropStart;
        // Measured from the press and not from the last move, so the size limits below lose
        // nothing: a backdrop 200 wide pulled in by 150 stops at 120, and grows again only when
        // the cursor comes back past that width.
        const QPointF step = state_.toScene(position) - state_.pressScenePos;
        QRectF area = rect;
        if (state_.dragMode == DragMode::ResizeBackdrop) {
            rect.setSize(QSizeF(std::max(start.width() + step.x(), 120.0),
                                std::max(start.height() + step.y(), 80.0)));
        } else {
            // moveNodesBy adds a step to where the nodes are now, so it gets the difference from
            // the last move and not the whole way since the press.
            const QPointF previous = rect.topLeft();
            rect.moveTopLeft(start.topLeft() + step);
            area |= moveNodesBy(rect.topLeft() - previous, state_.backdropNodes);
        }
        updateSceneArea(area | rect);
        return;
    }
    case DragMode::None:
        return;
    }
    update();
}

void NodeGraphView::mouseReleaseEvent(QMouseEvent* event) {
    const DragMode mode = state_.dragMode;
    // Reset before the handlers run, because they may reload or emit signals, and code reached
    // that way must not find a drag still under way.
    state_.dragMode = DragMode::None;
    switch (mode) {
    case DragMode::Forward:
        forwardToViewport(*event);
        break;
    case DragMode::Band:
        releaseBand(event->position());
        break;
    case DragMode::MoveBackdrop:
    case DragMode::ResizeBackdrop:
        releaseBackdrop();
        break;
    case DragMode::MoveNodes:
        releaseNodes();
        break;
    case DragMode::Wire:
        releaseWire(event->position());
        break;
    case DragMode::Pan:
    case DragMode::None:
        break;
    }
}

void NodeGraphView::releaseBand(const QPointF& viewPoint) {
    state_.band.setBottomRight(viewPoint);
    const QRectF band = state_.band;
    state_.band = QRectF();
    // Squares make the direction of the drag irrelevant, as a band drawn up or left has negative
    // sizes. 3 by 2 pixels gives 13 and counts as a click; 5 by 0 gives 25 and selects.
    if (band.width() * band.width() + band.height() * band.height() > bandClickSquared)
        selectInBand(band, state_.bandAdditive);
    update();
}

void NodeGraphView::releaseBackdrop() {
    const int index = state_.dragBackdrop;
    const std::vector<int32_t> carried = std::move(state_.backdropNodes);
    state_.dragBackdrop = -1;
    // A moved-from vector has no promised content, so it is emptied explicitly.
    state_.backdropNodes.clear();
    if (!document_ || index < 0 || index >= backdropCount())
        return;
    const QRectF rect = state_.backdrops[std::size_t(index)].rect;
    // A press that only selected the backdrop changes nothing in the document.
    if (rect == state_.dragBackdropStart)
        return;
    // The rectangle is stored before the nodes it carried. If it is refused, none of them has been
    // written yet, and the reload puts them back together with the backdrop.
    if (const std::string refused =
            document_->setBackdropRect(index, rect.x(), rect.y(), rect.width(), rect.height());
        !refused.empty()) {
        showRefusedPlacement(refused);
        return;
    }
    for (const int32_t node : carried) {
        const NodeItem& item = state_.nodes[std::size_t(node)];
        document_->setNodePosition(item.name, float(item.pos.x()), float(item.pos.y()));
        state_.placedPositions.erase(item.name);
    }
}

void NodeGraphView::showRefusedPlacement(const std::string& refused) {
    emit message(QString::fromStdString(refused));
    // What was dragged goes back to where the document keeps it.
    reload();
}

// Stores the pressed node and the selected ones, but only if the pressed node has really moved, so
// that a plain click writes nothing. A stored node loses its entry among the automatic places,
// since its position is now the document's.
void NodeGraphView::releaseNodes() {
    const int pressed = state_.dragNode;
    state_.dragNode = -1;
    if (!document_ || pressed < 0 || std::size_t(pressed) >= state_.nodes.size())
        return;
    const QPointF moved = state_.nodes[std::size_t(pressed)].pos - state_.dragStartPos;
    if (std::abs(moved.x()) + std::abs(moved.y()) <= 0)
        return;
    for (std::size_t i = 0; i < state_.nodes.size(); ++i) {
        const NodeItem& item = state_.nodes[i];
        if (int(i) != pressed && !state_.isSelected(item.name))
            continue;
        if (const std::string refused =
                document_->setNodePosition(item.name, float(item.pos.x()), float(item.pos.y()));
            !refused.empty()) {
            showRefusedPlacement(refused);
            // The reload has replaced the items this loop walks, so it can't go on. Nodes stored
            // before the refusal keep their new positions.
            return;
        }
        state_.placedPositions.erase(item.name);
    }
}

// The drop decides the outcome: another input tries a connection, empty space takes a picked-up
// wire off its input, and the input it came from leaves things as they are. Other places give a
// hint at most. The drag fields are copied and cleared first, so that every way out leaves no wire
// hanging.
void NodeGraphView::releaseWire(const QPointF& viewPoint) {
    const int from = state_.wireFromNode;
    const int output = state_.wireFromOutput;
    const int detachedNode = state_.wireDetachedNode;
    const int detachedInput = state_.wireDetachedInput;
    state_.wireFromNode = -1;
    state_.wireFromOutput = -1;
    state_.wireDetachedNode = -1;
    state_.wireDetachedInput = -1;
    state_.wireMessage.clear();
    const int nodeCount = int(state_.nodes.size());
    if (!document_ || from < 0 || from >= nodeCount) {
        reload();
        return;
    }
    const QPointF point = state_.toScene(viewPoint);
    const std::optional<PortHit> port = portAt(state_.nodes, point);
    QString refusal;
    std::string result;
    bool tried = false;
    if (port && !port->output) {
        if (port->node != detachedNode || port->port != detachedInput) {
            // Asked again at the drop, since the message shown during the drag is only for
            // display.
            refusal = connectionProblem(from, output, port->node, port->port);
            if (refusal.isEmpty()) {
                const NodeItem& source = state_.nodes[std::size_t(from)];
                const NodeItem& target = state_.nodes[std::size_t(port->node)];
                // Output 0 is passed as an empty name, the others by their own.
                result = document_->connectNodes(
                    source.name,
                    output == 0 ? std::string() : source.outputs[std::size_t(output)].name,
                    target.name, target.inputs[std::size_t(port->port)].name);
                tried = true;
            }
        }
    } else if (port) {
        if (port->node != from)
            refusal = tr("Drop the wire on an input (the ports on a node's left)");
    } else if (nodeAt(state_.nodes, point) < 0) {
        // A new wire let go over empty space simply disappears, without a message.
        if (detachedNode >= 0) {
            const NodeItem& target = state_.nodes[std::size_t(detachedNode)];
            result = document_->disconnectInput(target.name,
                                                target.inputs[std::size_t(detachedInput)].name);
            tried = true;
        }
    } else if (detachedNode < 0) {
        refusal = tr("Drop the wire on an input port");
    }
    // edited is emitted only if the document was asked and accepted; a drop that merely ends the
    // drag is no edit.
    if (tried && result.empty())
        emit edited();
    if (!result.empty())
        refusal = QString::fromStdString(result);
    if (!refusal.isEmpty())
        emit message(refusal);
    reload();
}

void NodeGraphView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::AltModifier)) {
        // Qt's default handler treats a double click as a press, so with Alt held it comes back
        // through mousePressEvent and is forwarded to the viewport.
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPointF point = state_.toScene(event->position());
    event->accept();
    if (const int hit = nodeAt(state_.nodes, point); hit >= 0) {
        const NodeItem& node = state_.nodes[std::size_t(hit)];
        // Copied, because selecting the node may reload the items and leave the reference
        // dangling.
        const std::string name = node.name;
        const std::string type = node.type;
        // Script and Compound nodes react anywhere on the node; the others only on the header,
        // where the double click starts a rename.
        const bool onHeader = point.y() - node.pos.y() <= graphgeometry::headerHeight;
        if (type != "Script" && type != "Compound" && !onHeader)
            return;
        state_.dragMode = DragMode::None;
        // ungroupSelected and renameSelected take no name and work on what is selected, so the
        // selection has to come first.
        selectNode(name);
        if (type == "Script")
            openScriptEditor(name);
        else if (type == "Compound")
            ungroupSelected();
        else
            renameSelected();
        return;
    }
    if (const BackdropHit hit = backdropAt(state_.backdrops, point); hit.index >= 0) {
        state_.dragMode = DragMode::None;
        renameBackdrop(hit.index);
    }
}

void NodeGraphView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::AltModifier) {
        forwardToViewport(*event);
        return;
    }
    // Qt reports 120 for one notch of a common wheel, so 240 makes two steps and -120 one step
    // out.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    const QPointF cursor = event->position();
    const QPointF under = state_.toScene(cursor);
    state_.zoom =
        std::clamp(state_.zoom * std::pow(wheelZoomStep, steps), minimumZoom, wheelZoomMax);
    // Solves view = scene × zoom + pan for the pan that keeps the same scene point under the
    // cursor. With zoom 1, pan 0 and the cursor at 100, one step in gives 100 - 115 = -15. The
    // scene point must be read before the zoom changes.
    state_.pan = cursor - under * state_.zoom;
    update();
    event->accept();
}

// Runs the keys shown in the context menu. A key that isn't used goes to QWidget, which ignores it
// so that the parent can have it. A Ctrl combination not listed in the first switch falls through
// to the plain keys, so Ctrl+A frames everything too.
void NodeGraphView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int key = event->key();
    if (modifiers & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_C:
            copySelected();
            event->accept();
            return;
        case Qt::Key_D:
            duplicateSelected();
            event->accept();
            return;
        case Qt::Key_G:
            if (modifiers & Qt::ShiftModifier)
                ungroupSelected();
            else
                groupSelected();
            event->accept();
            return;
        case Qt::Key_L:
            tidyLayout();
            event->accept();
            return;
        case Qt::Key_V:
            pasteFromClipboard();
            event->accept();
            return;
        default:
            break;
        }
    }
    switch (key) {
    case Qt::Key_A:
        frameAll();
        break;
    case Qt::Key_B: {
        const int current = state_.currentNode.empty() ? -1 : state_.nodeIndex(state_.currentNode);
        if (current >= 0) {
            // The current node decides for all: if it is active, every selected node becomes
            // bypassed, including those that already were, so a mixed selection ends up alike.
            const bool bypass = !state_.nodes[std::size_t(current)].bypass;
            // A copy, because each setNodeBypass may reload the view while the loop is still
            // running.
            const std::vector<std::string> names = state_.selection;
            for (const std::string& name : names)
                setNodeBypass(name, bypass);
        }
        break;
    }
    case Qt::Key_F:
        frameSelected();
        break;
    case Qt::Key_V:
        if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        toggleViewUpToHere();
        break;
    case Qt::Key_Escape:
        // The first Escape closes the Add Node box if it is open; only the next one asks to hide
        // the graph.
        if (isAddNodeOpen())
            hideAddNode();
        else
            emit hideRequested();
        break;
    case Qt::Key_Tab:
        showAddNodeAtCursor();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!document_ ||
            (state_.selectedWire < 0 && state_.selection.empty() && state_.selectedBackdrop < 0)) {
            QWidget::keyPressEvent(event);
            return;
        }
        deleteSelected();
        break;
    case Qt::Key_F2:
        if (!state_.currentNode.empty())
            renameSelected();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Moves the view so that a panel opening on the right doesn't cover the current node, changing as
// little as it can: nothing if the panel covers nothing of interest, then a slide to the left,
// then a new framing.
void NodeGraphView::scrollClear(const QRect& panel) {
    const QRectF node = state_.currentNode.empty() ? QRectF() : nodeViewRect(state_.currentNode);
    if (node.isEmpty())
        return;
    const QRectF free = freeAreaBeside(panel);
    // Gives up when the node can't fit beside the panel, or when the free area doesn't end to the
    // left of it.
    if (free.width() < node.width() || free.right() > panel.left())
        return;
    const QRectF bounds = graphBounds(state_);
    const QRectF graph(state_.toView(bounds.topLeft()), bounds.size() * state_.zoom);
    // A graph seen whole stays whole beside the panel; else the current node comes clear.
    const bool whole = freeViewArea(size(), state_.viewMargins).contains(graph);
    const QRectF kept = whole ? graph : node;
    if (!kept.intersects(QRectF(panel)))
        return;
    if (const std::optional<double> shift = panLeftToClear(kept, graph, free)) {
        state_.pan.rx() -= *shift;
        update();
        return;
    }
    // Framed beside the panel rather than slid under the rail on the left, unless the graph
    // already reaches past it: then the view is the user's and only the node comes clear.
    if (graph.left() >= free.left())
        frameAllWithin(free);
    // The node's rectangle is read again because framing may have changed zoom and pan. If it
    // still ends at 820 with the free area ending at 700, the view slides 120 pixels further.
    if (const double over = nodeViewRect(state_.currentNode).right() - free.right(); over > 0)
        state_.pan.rx() -= over;
    update();
}

} // namespace velloran::app
