/*
 * Builds the right-click menu for what lies under the cursor and holds the commands on the
 * selection that the menu shares with the key handler. A node or backdrop is selected before its
 * entries are made, because most entries act on the selection and not on the place clicked. The
 * commands ask the document first, show its text when it refuses, and on success reload before
 * they select anything new, since the new items exist in the view only after that.
 */
#include "app/graph/NodeGraphView.h"

#include "app/document/GroomDocument.h"
#include "app/graph/graphGeometry.h"
#include "app/ui/countText.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace velloran::app {

namespace {

struct BackdropColorPreset {
    const char* name;
    int red;
    int green;
    int blue;
};

// QT_TRANSLATE_NOOP only marks the names for translation; tr looks them up when the menu is built.
// Its context has to stay the class whose tr is called, or the lookup finds nothing and the
// English name shows.
constexpr BackdropColorPreset backdropColorPresets[] = {
    {QT_TRANSLATE_NOOP("velloran::app::NodeGraphView", "Blue"), 70, 90, 120},
    {QT_TRANSLATE_NOOP("velloran::app::NodeGraphView", "Green"), 70, 120, 80},
    {QT_TRANSLATE_NOOP("velloran::app::NodeGraphView", "Purple"), 110, 80, 130},
    {QT_TRANSLATE_NOOP("velloran::app::NodeGraphView", "Amber"), 140, 110, 50},
    {QT_TRANSLATE_NOOP("velloran::app::NodeGraphView", "Gray"), 90, 92, 98},
};

struct EvaluationChoice {
    const char* text;
    const char* mode;
};

// The mode is both compared with a node's evaluation to place the tick and handed to the document
// when chosen, so it must be spelled as the document spells it. A node whose evaluation matches
// none of these shows no tick.
constexpr EvaluationChoice evaluationChoices[] = {
    {QT_TRANSLATE_NOOP("velloran::app::NodeGraphView", "Always"), "always"},
    {QT_TRANSLATE_NOOP("velloran::app::NodeGraphView", "Viewport Only"), "viewportOnly"},
    {QT_TRANSLATE_NOOP("velloran::app::NodeGraphView", "Render Only"), "renderOnly"},
};

// The shown key is set on the action for this widget only: the view's key handler runs it.
QAction* menuEntry(QMenu& menu, const QString& text, const char* keys = nullptr,
                   const QString& tip = QString()) {
    QAction* action = menu.addAction(text);
    if (keys) {
        action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    if (!tip.isEmpty())
        action->setToolTip(tip);
    return action;
}

// The tick only shows the state at the time the menu is built. The handlers connected to these
// entries use captured values and ignore the action's own checked flag, which Qt flips on a click.
QAction* checkEntry(QMenu& menu, const QString& text, bool checked, const char* keys = nullptr) {
    QAction* action = menuEntry(menu, text, keys);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

// exec blocks until the menu closes and the chosen entry's handler runs within it, so the menu may
// be destroyed when this returns. Without a document there is no menu and the event is left as it
// came.
void NodeGraphView::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = buildContextMenu(event->pos());
    if (!menu)
        return;
    menu->exec(event->globalPos());
    event->accept();
}

// Nodes are tested before backdrops because a node usually lies on top of one: a click on a node
// inside a backdrop must give the node's menu. The hit tests need the scene point, while the
// background entries get the view point, which addBackdrop converts itself.
std::unique_ptr<QMenu> NodeGraphView::buildContextMenu(const QPoint& viewPoint) {
    if (!document_)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    const QPointF scene = state_.toScene(QPointF(viewPoint));
    if (const int node = nodeAt(state_.nodes, scene); node >= 0)
        addNodeMenuEntries(*menu, node);
    else if (const int backdrop = backdropContaining(scene); backdrop >= 0)
        addBackdropMenuEntries(*menu, backdrop);
    else
        addBackgroundMenuEntries(*menu, QPointF(viewPoint));
    return menu;
}

// Brings the clicked node into the selection first, then adds entries that fit its type. Handlers
// that need this very node capture its name and not its index, since an index may mean another
// node after a reload.
void NodeGraphView::addNodeMenuEntries(QMenu& menu, int index) {
    // A copy, because the selection changes below can make listeners reload the items, which would
    // leave a reference into state_.nodes dangling.
    const NodeItem item = state_.nodes[std::size_t(index)];
    const std::string name = item.name;
    if (!state_.isSelected(name)) {
        selectNode(name);
    } else if (name != state_.currentNode) {
        // The node is already part of a larger selection, so the group is kept. It is set once
        // without the node and once with the node last: from a, b, c with a clicked, first b, c
        // and then b, c, a.
        std::vector<std::string> names = state_.selection;
        std::erase(names, name);
        setSelection(names);
        names.push_back(name);
        setSelection(names);
    }
    // Read after the selection has settled. An Output node on its own can't be duplicated, copied
    // or deleted, so those entries are greyed out. With two or more nodes selected they stay
    // enabled, and the document decides what to do with the Output among them.
    const bool outputAlone = item.type == "Output" && state_.selection.size() < 2;
    const bool bypass = item.bypass;

    connect(menuEntry(menu, tr("Rename..."), "F2"), &QAction::triggered, this,
            [this] { renameSelected(); });
    QAction* duplicate = menuEntry(menu, tr("Duplicate"), "Ctrl+D");
    duplicate->setEnabled(!outputAlone);
    connect(duplicate, &QAction::triggered, this, [this] { duplicateSelected(); });
    connect(menuEntry(menu, tr("Set as Output")), &QAction::triggered, this,
            [this] { setOutputToCurrent(); });
    // Sets the opposite of the state the tick showed, taken when the menu was built, and names the
    // node, so it changes this one node even when several are selected. The B key changes the
    // whole selection.
    connect(checkEntry(menu, tr("Bypass"), bypass, "B"), &QAction::triggered, this,
            [this, name, bypass] { setNodeBypass(name, !bypass); });
    connect(checkEntry(menu, tr("View Up to Here"), state_.viewNode == name, "V"),
            &QAction::triggered, this, [this] { toggleViewUpToHere(); });
    connect(menuEntry(menu, tr("Frame"), "F"), &QAction::triggered, this,
            [this] { frameSelected(); });
    QAction* copy = menuEntry(menu, tr("Copy"), "Ctrl+C");
    copy->setEnabled(!outputAlone);
    connect(copy, &QAction::triggered, this, [this] { copySelected(); });
    QMenu* evaluate = menu.addMenu(tr("Evaluate"));
    for (const EvaluationChoice& choice : evaluationChoices) {
        const std::string mode = choice.mode;
        connect(checkEntry(*evaluate, tr(choice.text), item.evaluation == mode),
                &QAction::triggered, this, [this, name, mode] { setNodeEvaluation(name, mode); });
    }
    menu.addSeparator();

    // One Compound anywhere in the selection is enough to offer the entry, since ungroupSelected
    // picks out the Compounds itself. A name without an item gives a negative index and must be
    // tested before it is used.
    const bool compoundSelected =
        std::any_of(state_.selection.begin(), state_.selection.end(), [&](const std::string& n) {
            const int selected = state_.nodeIndex(n);
            return selected >= 0 && state_.nodes[std::size_t(selected)].type == "Compound";
        });
    if (compoundSelected)
        connect(menuEntry(menu, tr("Ungroup Compound"), "Ctrl+Shift+G",
                          tr("Put the compound's nodes back in the graph, to see and edit them "
                             "(Ctrl+Z groups them again)")),
                &QAction::triggered, this, [this] { ungroupSelected(); });
    connect(menuEntry(menu, tr("Group into Compound"), "Ctrl+G",
                      tr("Collapse the selected nodes into one Compound node")),
            &QAction::triggered, this, [this] { groupSelected(); });
    const QString updateTip =
        tr("Take the library's newer copy of this node (its values kept where it still has them)");
    if (item.type == "Script") {
        connect(menuEntry(menu, tr("Edit Node..."), nullptr,
                          tr("Edit this script node's script (live) over the graph")),
                &QAction::triggered, this, [this, name] { openScriptEditor(name); });
        connect(menuEntry(menu, tr("Save to Library"), nullptr,
                          tr("Write this script node to your node library, one version up when "
                             "the library has it")),
                &QAction::triggered, this, [this, name] {
                    // saveScriptVersion is given no node name, so the editor has to be opened on
                    // this node before the save.
                    openScriptEditor(name);
                    saveScriptVersion(false);
                });
    }
    if (item.type == "Compound") {
        connect(menuEntry(menu, tr("Save as Node..."), nullptr,
                          tr("Save this compound to your node library: it shows in Add Node in "
                             "every groom, in Maya and Blender too")),
                &QAction::triggered, this, [this, name] { showSaveNodeForm(name); });
        if (!item.label.empty())
            connect(menuEntry(menu, tr("Save to Library"), nullptr,
                              tr("Write this node as it is now (its values as the new defaults) "
                                 "over its library file, one version up")),
                    &QAction::triggered, this, [this, name] { saveNodeVersion(name); });
    }
    if ((item.type == "Script" || item.type == "Compound") && item.updateAvailable)
        connect(menuEntry(menu, tr("Update Node"), nullptr, updateTip), &QAction::triggered, this,
                [this, name] { updateFromLibrary(name); });
    // NaN as x means that no place was clicked. addBackdrop goes around the selected nodes, and
    // falls back to the middle of the view if it finds none.
    connect(menuEntry(menu, tr("Add Backdrop Around Selection")), &QAction::triggered, this,
            [this] { addBackdrop(QPointF(std::nan(""), 0)); });
    menu.addSeparator();
    const std::size_t selected = state_.selection.size();
    QAction* remove = menuEntry(
        menu, selected >= 2 ? tr("Delete %1 Nodes").arg(selected) : tr("Delete"), "Delete");
    remove->setEnabled(!outputAlone);
    connect(remove, &QAction::triggered, this, [this] { deleteSelected(); });
}

void NodeGraphView::addBackdropMenuEntries(QMenu& menu, int backdrop) {
    selectBackdrop(backdrop);
    connect(menuEntry(menu, tr("Rename...")), &QAction::triggered, this,
            [this, backdrop] { renameBackdrop(backdrop); });
    QMenu* colors = menu.addMenu(tr("Color"));
    const QColor current = backdropColor(backdrop);
    for (const BackdropColorPreset& preset : backdropColorPresets) {
        // A tick needs an exact match with the preset, so a backdrop of any other colour shows
        // none.
        const QColor color(preset.red, preset.green, preset.blue);
        connect(checkEntry(*colors, tr(preset.name), current == color), &QAction::triggered, this,
                [this, backdrop, color] { setBackdropColorAt(backdrop, color); });
    }
    menu.addSeparator();
    connect(menuEntry(menu, tr("Delete Backdrop"), "Delete"), &QAction::triggered, this,
            [this, backdrop] { deleteBackdropAt(backdrop); });
}

// The entries that place something at the click capture the point by value, in view pixels. The
// others take none, as they act on the whole graph or find their own place.
void NodeGraphView::addBackgroundMenuEntries(QMenu& menu, const QPointF& point) {
    connect(menuEntry(menu, tr("Add Node..."), "Tab"), &QAction::triggered, this,
            [this] { showAddNodeAtCursor(); });
    connect(menuEntry(menu, tr("New Script Node"), nullptr,
                      tr("A node of your own, written as a short script (per strand, per point), "
                         "edited live over the graph")),
            &QAction::triggered, this, [this, point] { newScriptNode(point); });
    connect(menuEntry(menu, tr("Import Node..."), nullptr,
                      tr("Copy a .vlnode file (a compound node someone shared) into your node "
                         "library and add it")),
            &QAction::triggered, this, [this, point] { importNodesFromDialog(point); });
    connect(menuEntry(menu, tr("Paste"), "Ctrl+V"), &QAction::triggered, this,
            [this] { pasteFromClipboard(); });
    connect(menuEntry(menu, tr("Add Backdrop")), &QAction::triggered, this,
            [this, point] { addBackdrop(point); });
    connect(menuEntry(menu, tr("Tidy Layout"), "Ctrl+L"), &QAction::triggered, this,
            [this] { tidyLayout(); });
    connect(menuEntry(menu, tr("Frame All"), "A"), &QAction::triggered, this,
            [this] { frameAll(); });
}

// One node goes through duplicateNode, which reports the copy's name so that it can be selected.
// Two or more go through the same text that copy and paste use, which keeps them together as one
// paste.
void NodeGraphView::duplicateSelected() {
    if (!document_ || state_.currentNode.empty())
        return;
    if (state_.selection.size() < 2) {
        std::string copy;
        const std::string result = document_->duplicateNode(state_.currentNode, &copy);
        if (!result.empty()) {
            emit message(QString::fromStdString(result));
            return;
        }
        emit edited();
        reload();
        selectNode(copy);
        return;
    }
    const std::string text = document_->copyNodes(state_.selection);
    // Empty text means that nothing in the selection could be copied.
    if (text.empty()) {
        emit message(QStringLiteral("the output node is one of a kind"));
        return;
    }
    pasteNodesAndSelect(text);
}

// Deletes one kind of thing per call, in a fixed order: the selected backdrop, else the selected
// wire, else the selected nodes. Code that selects one kind must therefore clear the others, or
// Delete removes something the user no longer has in mind.
void NodeGraphView::deleteSelected() {
    if (!document_)
        return;
    if (state_.selectedBackdrop >= 0) {
        deleteBackdropAt(state_.selectedBackdrop);
        return;
    }
    std::string result;
    if (state_.selectedWire >= 0 && state_.selectedWire < int32_t(state_.wires.size())) {
        const WireItem& wire = state_.wires[std::size_t(state_.selectedWire)];
        const NodeItem& target = state_.nodes[std::size_t(wire.toNode)];
        result =
            document_->disconnectInput(target.name, target.inputs[std::size_t(wire.input)].name);
        // The index points into the list the reload is about to replace, where it could land on
        // another wire. The wire and target references above are likewise used only before that
        // reload.
        state_.selectedWire = -1;
    } else if (!state_.selection.empty()) {
        result = document_->removeNodes(state_.selection);
    } else {
        return;
    }
    if (!result.empty())
        emit message(QString::fromStdString(result));
    else
        emit edited();
    // Runs after a refusal too, so the view shows what the document really holds.
    reload();
}

// Takes the selection, or the current node when nothing is selected, and replaces those nodes by
// one Compound. The name of the new node comes back from the document and can be selected only
// after the reload.
void NodeGraphView::groupSelected() {
    if (!document_)
        return;
    std::vector<std::string> names = state_.selection;
    if (names.empty() && !state_.currentNode.empty())
        names.push_back(state_.currentNode);
    if (names.empty()) {
        emit message(tr("Select the nodes to group"));
        return;
    }
    // Automatically placed nodes keep their places inside the Compound.
    for (const std::string& name : names) {
        const int index = state_.nodeIndex(name);
        float x = 0;
        float y = 0;
        if (index >= 0 && !document_->nodePosition(name, &x, &y)) {
            const QPointF pos = state_.nodes[std::size_t(index)].pos;
            document_->setNodePosition(name, float(pos.x()), float(pos.y()));
        }
    }
    std::string compound;
    const std::string result = document_->collapseNodes(names, &compound);
    if (!result.empty()) {
        emit message(QString::fromStdString(result));
        return;
    }
    emit edited();
    reload();
    selectNode(compound);
    emit message(tr("Grouped %1 into %2 (double-click or Ctrl+Shift+G opens it)")
                     .arg(countText(names.size(), tr("node"), tr("nodes")),
                          QString::fromStdString(compound)));
}

// Nodes of other types in the selection are passed over: with two Script nodes and one Compound
// selected, only the Compound is opened. The nodes that come out of it become the new selection.
void NodeGraphView::ungroupSelected() {
    if (!document_)
        return;
    std::vector<std::string> compounds;
    for (const std::string& name : state_.selection) {
        const int index = state_.nodeIndex(name);
        if (index >= 0 && state_.nodes[std::size_t(index)].type == "Compound")
            compounds.push_back(name);
    }
    if (compounds.empty()) {
        emit message(tr("Select the Compound nodes to ungroup"));
        return;
    }
    std::vector<std::string> created;
    const std::string result = document_->expandNodes(compounds, &created);
    if (!result.empty()) {
        emit message(QString::fromStdString(result));
        return;
    }
    emit edited();
    reload();
    setSelection(created);
}

// The selected nodes win over the point: if they cover any area, the backdrop is drawn around them
// and the point is not looked at. Otherwise it is 400 by 240 scene units, centred on the point or,
// for a NaN x, on the middle of the view.
void NodeGraphView::addBackdrop(const QPointF& viewPoint) {
    if (!document_)
        return;
    QRectF around;
    for (const std::string& name : state_.selection)
        if (const int index = state_.nodeIndex(name); index >= 0)
            around |= state_.nodes[std::size_t(index)].rect();
    if (around.isEmpty()) {
        const QPointF point =
            std::isnan(viewPoint.x()) ? QPointF(width() * 0.5, height() * 0.5) : viewPoint;
        const QPointF scene = state_.toScene(point);
        around = QRectF(scene.x() - 200, scene.y() - 120, 400, 240);
    } else {
        // Room for the title band above the nodes.
        around.adjust(-30, -50, 30, 30);
    }
    int index = -1;
    const std::string result = document_->addBackdrop("Backdrop", around.x(), around.y(),
                                                      around.width(), around.height(), &index);
    if (!result.empty()) {
        emit message(QString::fromStdString(result));
        return;
    }
    // The reload comes first because the index the document returned has no item in the view
    // before it. The rename then starts on the new backdrop, which is called Backdrop until the
    // user names it.
    reload();
    selectBackdrop(index);
    renameBackdrop(index);
}

// Searches from the last backdrop to the first, so where two overlap the later one is found.
// Counting down inside the test keeps the unsigned index from wrapping at 0 and gives -1 for an
// empty list.
int NodeGraphView::backdropContaining(const QPointF& scenePoint) const {
    for (std::size_t i = state_.backdrops.size(); i-- > 0;)
        if (state_.backdrops[i].rect.contains(scenePoint))
            return int(i);
    return -1;
}

} // namespace velloran::app
