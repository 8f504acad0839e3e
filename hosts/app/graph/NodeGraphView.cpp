/*
 * Runs the node graph widget around one shared GraphViewState: document changes come in through
 * reload, which rebuilds the items, and selection, view node and framing then change that state
 * and ask for a repaint. Signals tell listeners about a changed current node, view node or edit.
 * Renaming goes through a single prompt panel whose callback passes the text to the document,
 * which answers with an error text or an empty string. Framing waits until the view has nodes and
 * a size, so reload, resize and show each try it.
 */
#include "app/graph/NodeGraphView.h"

#include "app/document/GroomDocument.h"
#include "app/graph/graphFraming.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QHelpEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace velloran::app {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// How far framing keeps the graph from an open side panel.
constexpr double sidePanelClearance = 24;

template <typename Value>
void refill(std::map<std::string, Value>& map,
            const std::vector<std::pair<std::string, Value>>& pairs) {
    // Clearing first drops values of nodes absent from the new list. For a name given twice the
    // last value wins.
    map.clear();
    for (const auto& [name, value] : pairs)
        map[name] = value;
}

// A port type that the viewport can show up to.
bool showsStrands(const std::string& type) {
    return type == "strands" || type == "Strands" || type == "curves" || type == "Curves";
}

} // namespace

NodeGraphView::NodeGraphView(QWidget* parent) : QWidget(parent) {
    // The signals carry std::string: spies and queued connections need it registered.
    qRegisterMetaType<std::string>("std::string");
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a mouse button is held.
    setMouseTracking(false);
    buildAddNodePopup();
    buildPrompt();
    setAcceptDrops(true);
    // Node pictures are drawn between events, a few milliseconds at a time, so that input never
    // waits long behind them.
    pictureTimer_ = new QTimer(this);
    // A zero interval fires once the pending events are handled. The timer starts itself again
    // only while pictureNodes returns true, so it rests when there is nothing left to draw.
    pictureTimer_->setSingleShot(true);
    pictureTimer_->setInterval(0);
    connect(pictureTimer_, &QTimer::timeout, this, [this] {
        if (pictureNodes(paintCache_, state_, std::chrono::milliseconds(4)))
            pictureTimer_->start();
    });
}

NodeGraphView::~NodeGraphView() {
    // Opened in the window, the popup is no child of the view.
    delete addNodePopup_.data();
}

void NodeGraphView::buildPrompt() {
    promptPanel_ = new GlassPanel(this, 14);
    promptPanel_->setObjectName(QStringLiteral("promptPanel"));
    promptPanel_->setColor(theme::sheetFill());
    auto* layout = new QVBoxLayout(promptPanel_);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    promptLabel_ = new QLabel(promptPanel_);
    promptLabel_->setObjectName(QStringLiteral("promptLabel"));
    promptLabel_->setFont(theme::uiFont(14, 800));
    promptLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::text().name()));
    promptEdit_ = new QLineEdit(promptPanel_);
    promptEdit_->setObjectName(QStringLiteral("promptEdit"));
    promptEdit_->setFont(theme::uiFont(14, 600));
    auto* hint = new QLabel(tr("Enter saves, Esc cancels"), promptPanel_);
    hint->setObjectName(QStringLiteral("promptHint"));
    hint->setFont(theme::uiFont(11, 600));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textMuted().name()));
    layout->addWidget(promptLabel_, 0);
    layout->addWidget(promptEdit_, 0);
    layout->addWidget(hint, 0);
    promptPanel_->resize(300, 104);
    promptPanel_->hide();
    connect(promptEdit_, &QLineEdit::returnPressed, this, &NodeGraphView::acceptPrompt);
    // Enter arrives as returnPressed, but the line edit has no signal for Esc, so eventFilter
    // catches that key.
    promptEdit_->installEventFilter(this);
}

void NodeGraphView::setDocument(GroomDocument* document) {
    // Open editors may hold names or indexes from the old document, so they close before the
    // pointer changes.
    closeNodeEditors();
    document_ = document;
    searchTexts_.clear();
    state_.placedPositions.clear();
    state_.currentNode.clear();
    state_.selection.clear();
    state_.selectedWire = -1;
    // Makes the reload below frame the new graph instead of keeping the old zoom and pan.
    state_.framed = false;
    reload();
}

void NodeGraphView::reload() {
    rebuildItems();
    // A graph that is already framed keeps its zoom and pan through a rebuild.
    if (!state_.framed && !state_.nodes.empty() && width() > 0)
        frameAll();
    update();
}

void NodeGraphView::setViewport(QObject* viewport) { viewport_ = viewport; }

void NodeGraphView::selectNode(const std::string& name) {
    std::vector<std::string> chosen;
    if (!name.empty())
        chosen.push_back(name);
    // Handled before the early return, because the backdrop may be the only thing that changes.
    if (state_.selectedBackdrop >= 0) {
        state_.selectedBackdrop = -1;
        update();
    }
    if (name == state_.currentNode && state_.selection == chosen)
        return;
    state_.selection = std::move(chosen);
    state_.selectedWire = -1;
    update();
    // Listeners hear only of another current node. With a and b selected and b current, selecting
    // b shrinks the selection to b and repaints, but emits nothing.
    if (name != state_.currentNode) {
        state_.currentNode = name;
        emit selectionChanged(state_.currentNode);
    }
}

void NodeGraphView::setViewNode(const std::string& name) {
    // Stops a listener that sets the same name again from causing another signal.
    if (name == state_.viewNode)
        return;
    state_.viewNode = name;
    update();
    emit viewNodeChanged(state_.viewNode);
}

// With the current node not yet viewed, views up to it; with it already viewed, or no current
// node, returns to the output. A node without a strands or curves output leaves the view as it is.
void NodeGraphView::toggleViewUpToHere() {
    if (!state_.currentNode.empty() && state_.currentNode != state_.viewNode) {
        const int index = state_.nodeIndex(state_.currentNode);
        if (index < 0)
            return;
        const NodeItem& node = state_.nodes[std::size_t(index)];
        // Copied because `node` points into state_.nodes, which a listener to viewNodeChanged
        // could cause to be rebuilt before the message is emitted.
        const QString name = fromUtf8(node.name);
        if (std::any_of(node.outputs.begin(), node.outputs.end(),
                        [](const PortItem& port) { return showsStrands(port.type); })) {
            setViewNode(node.name);
            emit message(tr("Viewing up to %1 (V again: the output)").arg(name));
        } else {
            emit message(
                tr("%1 gives no strands to view: pick a node with a strands output").arg(name));
        }
        return;
    }
    // Announced only if a node was being viewed; otherwise setViewNode finds nothing to change.
    if (!state_.viewNode.empty())
        emit message(tr("Viewing the graph's output again"));
    setViewNode(std::string());
}

void NodeGraphView::setNodeStats(const std::vector<std::pair<std::string, double>>& milliseconds) {
    refill(state_.nodeStats, milliseconds);
    update();
}

void NodeGraphView::setNodeNotes(const std::vector<std::pair<std::string, std::string>>& notes) {
    refill(state_.nodeNotes, notes);
    update();
}

void NodeGraphView::setNodeMessages(
    const std::vector<std::pair<std::string, std::string>>& messages) {
    refill(state_.nodeMessages, messages);
    update();
}

std::string NodeGraphView::messageFor(const std::string& node) const {
    const auto found = state_.nodeMessages.find(node);
    return found == state_.nodeMessages.end() ? std::string() : found->second;
}

std::string NodeGraphView::noteFor(const std::string& node) const {
    const auto found = state_.nodeNotes.find(node);
    return found == state_.nodeNotes.end() ? std::string() : found->second;
}

void NodeGraphView::setViewMargins(const QMargins& margins) {
    if (margins == state_.viewMargins)
        return;
    state_.viewMargins = margins;
    // A view framed before is fitted again to the new margins; a hidden one keeps its zoom and
    // pan.
    if (state_.framed && isVisible())
        frameAll();
}

void NodeGraphView::setSidePanelSource(std::function<QRect()> source) {
    sidePanelSource_ = std::move(source);
}

QRectF NodeGraphView::freeArea() const {
    // The source is asked at each call, so the panel's present place counts. Without a source the
    // null rectangle means no panel.
    return freeAreaBeside(sidePanelSource_ ? sidePanelSource_() : QRect());
}

// The free area ends 24 pixels left of the panel but stays at least 100 wide. From 60 to 1140 with
// a panel at 900, the right edge becomes 876; with a panel at 100 it becomes 160, not 76.
QRectF NodeGraphView::freeAreaBeside(const QRect& panel) const {
    QRectF free = freeViewArea(size(), state_.viewMargins);
    if (!panel.isNull() && panel.intersects(rect()))
        free.setRight(
            std::max(std::min(free.right(), panel.left() - sidePanelClearance), free.left() + 100));
    return free;
}

void NodeGraphView::frameAll() {
    if (state_.nodes.empty() || width() <= 0 || height() <= 0)
        return;
    frameAllWithin(freeArea());
}

void NodeGraphView::frameAllWithin(const QRectF& free) {
    // Leaves 40 scene units around the graph, which shrink and grow with the zoom.
    const GraphFit fit = fitInView(graphBounds(state_).adjusted(-40, -40, 40, 40), free, true);
    state_.zoom = fit.zoom;
    state_.pan = fit.pan;
    state_.framed = true;
    update();
}

void NodeGraphView::frameSelected() {
    // No current node, or a name without an item, gives -1 and falls back to framing everything.
    const int current = state_.currentNode.empty() ? -1 : state_.nodeIndex(state_.currentNode);
    if (current < 0 || width() <= 0 || height() <= 0) {
        frameAll();
        return;
    }
    const QRectF around = state_.nodes[std::size_t(current)].rect().adjusted(-60, -60, 60, 60);
    const GraphFit fit = fitInView(around, freeArea(), false);
    state_.zoom = fit.zoom;
    state_.pan = fit.pan;
    state_.framed = true;
    update();
}

QRectF NodeGraphView::nodeViewRect(const std::string& node) const {
    const int index = state_.nodeIndex(node);
    if (index < 0)
        return {};
    const NodeItem& item = state_.nodes[std::size_t(index)];
    // The corner goes through zoom and pan, the size through zoom alone, since pan moves a
    // rectangle without resizing it.
    return QRectF(state_.toView(item.pos), item.size * state_.zoom);
}

// Opening the prompt replaces any pending callback and empties the field, so a caller that wants a
// starting text sets it afterwards.
void NodeGraphView::promptText(const QString& title, const QString& placeholder,
                               PromptCallback callback) {
    promptCallback_ = std::move(callback);
    promptLabel_->setText(title);
    promptEdit_->setPlaceholderText(placeholder);
    promptEdit_->clear();
    // Centred across and just above the middle: in a 1000 by 600 view the 300 by 104 panel lands
    // at 350, 196. A low view puts it at the top edge.
    promptPanel_->move((width() - promptPanel_->width()) / 2,
                       std::max(0, height() / 2 - promptPanel_->height()));
    promptPanel_->show();
    promptPanel_->raise();
    promptEdit_->setFocus();
}

void NodeGraphView::acceptPrompt() {
    if (promptPanel_->isHidden())
        return;
    const QString text = promptEdit_->text().trimmed();
    promptPanel_->hide();
    setFocus();
    // Moved out and cleared before it runs, because the callback may open another prompt and its
    // new callback must survive. Blank text closes the prompt without a call.
    PromptCallback callback = std::move(promptCallback_);
    promptCallback_ = nullptr;
    if (callback && !text.isEmpty())
        callback(text);
}

bool NodeGraphView::isPromptOpen() const { return !promptPanel_->isHidden(); }

void NodeGraphView::setPromptText(const QString& text) { promptEdit_->setText(text); }

void NodeGraphView::closeNodeEditors() {
    if (isPromptOpen())
        closePrompt();
    if (isAddNodeOpen())
        hideAddNode();
    if (isScriptEditorOpen())
        closeScriptEditor();
    if (isSaveNodeFormOpen())
        saveNodeForm_->hide();
}

void NodeGraphView::closePrompt() {
    promptPanel_->hide();
    // Drops the callback so that a cancelled prompt cannot act later.
    promptCallback_ = nullptr;
    setFocus();
}

void NodeGraphView::renameSelected() {
    if (!document_ || state_.currentNode.empty())
        return;
    // Captured by value: the rename applies to this node even if the current one changes while the
    // prompt is open.
    const std::string name = state_.currentNode;
    promptText(tr("Rename %1").arg(fromUtf8(name)), tr("Node name"),
               [this, name](const QString& text) { renameNode(name, text); });
    setPromptText(fromUtf8(name));
}

void NodeGraphView::renameNode(const std::string& from, const QString& to) {
    if (!document_)
        return;
    const std::string name = to.trimmed().toStdString();
    const std::string result = document_->renameNode(from, name);
    // A non-empty result is the document's reason for refusing; the selection then stays on the
    // old name.
    if (!result.empty()) {
        emit message(fromUtf8(result));
        return;
    }
    // Set before the reload, so that the rebuild already finds the selection under the new name.
    // Other selected nodes are deselected.
    state_.currentNode = name;
    state_.selection = {name};
    emit edited();
    reload();
    emit selectionChanged(name);
}

void NodeGraphView::renameBackdrop(int index) {
    if (!document_ || index < 0 || index >= backdropCount())
        return;
    promptText(tr("Backdrop title"), tr("Title"),
               [this, index](const QString& text) { retitleBackdrop(index, text); });
    setPromptText(backdropTitle(index));
}

void NodeGraphView::retitleBackdrop(int index, const QString& title) {
    if (!document_)
        return;
    const std::string result = document_->setBackdropTitle(index, title.toStdString());
    if (!result.empty())
        emit message(fromUtf8(result));
    // Runs after a refusal too, so the view shows the title the document holds.
    reload();
}

bool NodeGraphView::event(QEvent* event) {
    // Tab opens the add-node popup instead of moving the focus on.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab with Ctrl or Alt goes on to the base class.
        if (key->key() == Qt::Key_Tab &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int node = nodeAt(state_.nodes, state_.toScene(help->pos()));
    std::string tip;
    if (node >= 0) {
        const std::string& name = state_.nodes[std::size_t(node)].name;
        // A node's message takes precedence; its note shows only when there is no message.
        tip = messageFor(name);
        if (tip.empty())
            tip = noteFor(name);
    }
    // Over empty space or a node without text, a tip left from elsewhere is taken down.
    if (tip.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), fromUtf8(tip), this, QRect(), -1);
    return true;
}

bool NodeGraphView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps the key from the line edit; keys not handled here go on to the
        // watched widget.
        if (watched == promptEdit_ && key == Qt::Key_Escape) {
            closePrompt();
            return true;
        }
        if ((watched == addNodeSearch_ || watched == addNodeList_) && addNodePopupKey(watched, key))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void NodeGraphView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Catches the first framing when nodes were loaded before the view had a width.
    if (!state_.framed && !state_.nodes.empty())
        frameAll();
}

void NodeGraphView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!state_.framed && !state_.nodes.empty())
        frameAll();
}

void NodeGraphView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide is the window's (minimised): it takes the popup along and brings it back.
    if (!event->spontaneous())
        addNodePopup_->hide();
}

} // namespace velloran::app
