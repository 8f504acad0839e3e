/*
 * Runs the popup that searches the node catalog and adds the chosen type to the graph.
 * buildAddNodePopup must come first, since the other methods use its widgets unchecked.
 * showAddNode records the scene point and fills the list, typing refills it through
 * fillAddNodeList, and Return or an activated row leads to addChosenNode, which hides the popup,
 * has the document create the node, then reloads and selects it. Each row carries its type id and
 * description, so the hint and the chosen type are read from the row.
 */
#include "app/graph/NodeGraphView.h"

#include "app/document/GroomDocument.h"
#include "app/graph/detail/jsonFields.h"
#include "app/graph/graphItems.h"
#include "app/graph/nodeSearch.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/graphColors.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "graph/NodeTypeCatalog.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace velloran::app {

namespace {

// Where a row keeps its type id.
constexpr int addNodeTypeRole = Qt::UserRole;

// Builds a row without a parent; the list takes ownership when fillAddNodeList adds it. The type
// id travels in the item's data because the visible text is only a label and a category title. The
// label falls back to one made from the id.
QListWidgetItem* addNodeRow(const std::string& id, const nlohmann::json& entry) {
    std::string label = graphjson::textField(entry, "label");
    if (label.empty())
        label = nodeTypeLabel(id);
    auto* row =
        new QListWidgetItem(QString::fromStdString(label) + QStringLiteral("    ") +
                            QString::fromStdString(graphjson::textField(entry, "categoryTitle")));
    row->setForeground(
        QBrush(theme::nodeCategoryColor(graphjson::textField(entry, "category")).lighter(130)));
    // Doubles as the source of the hint line, which copies the current row's tooltip.
    row->setToolTip(QString::fromStdString(graphjson::textField(entry, "description")));
    row->setData(addNodeTypeRole, QString::fromStdString(id));
    return row;
}

// The first input of the type's entry that takes `portType`, by name.
std::optional<std::string> inputTaking(const nlohmann::json* entry, const std::string& portType) {
    // A null entry, or one without an inputs array, gives no match, so the new node is added
    // unwired. Type names are compared for exact equality; port compatibility is not consulted
    // here.
    const nlohmann::json* inputs = entry ? graphjson::arrayField(*entry, "inputs") : nullptr;
    if (!inputs)
        return std::nullopt;
    for (const nlohmann::json& input : *inputs)
        if (input.is_object() && graphjson::textField(input, "type") == portType)
            return graphjson::textField(input, "name");
    return std::nullopt;
}

// The style sheets of the widget and of its ancestors below `host`, outermost first: what styles
// a child of the widget beyond what styles a child of `host`.
QString styleSheetsBelow(const QWidget* widget, const QWidget* host) {
    // Walking outwards and prepending puts the widget's own sheet last, where its rules win over
    // equally specific ones from its ancestors.
    QStringList sheets;
    for (; widget && widget != host; widget = widget->parentWidget())
        if (!widget->styleSheet().isEmpty())
            sheets.prepend(widget->styleSheet());
    return sheets.join(QLatin1Char('\n'));
}

} // namespace

void NodeGraphView::buildAddNodePopup() {
    // Starts as a child of the view; the first showAddNode moves it to the window when the view is
    // not the window itself.
    addNodePopup_ = new GlassPanel(this, 14);
    addNodePopup_->setObjectName(QStringLiteral("addNodePopup"));
    addNodePopup_->setColor(theme::sheetFill());
    auto* layout = new QVBoxLayout(addNodePopup_);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    addNodeSearch_ = new QLineEdit(addNodePopup_);
    addNodeSearch_->setObjectName(QStringLiteral("addNodeSearch"));
    addNodeSearch_->setPlaceholderText(tr("Add a node..."));
    addNodeSearch_->setFont(theme::uiFont(14, 600));
    addNodeList_ = new QListWidget(addNodePopup_);
    addNodeList_->setObjectName(QStringLiteral("addNodeList"));
    addNodeList_->setFont(theme::uiFont(13, 500));
    addNodeHint_ = new QLabel(addNodePopup_);
    addNodeHint_->setObjectName(QStringLiteral("addNodeHint"));
    addNodeHint_->setWordWrap(true);
    addNodeHint_->setFont(theme::uiFont(11, 500));
    addNodeHint_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textMuted().name()));
    // Reserved even while the hint is empty, so the list above keeps its height when a short hint
    // comes or goes.
    addNodeHint_->setMinimumHeight(44);
    addNodeHint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(addNodeSearch_, 0);
    layout->addWidget(addNodeList_, 1);
    layout->addWidget(addNodeHint_, 0);
    addNodePopup_->resize(320, 380);
    addNodePopup_->hide();

    connect(addNodeSearch_, &QLineEdit::textChanged, this, &NodeGraphView::fillAddNodeList);
    connect(addNodeSearch_, &QLineEdit::returnPressed, this, &NodeGraphView::addChosenNode);
    connect(addNodeList_, &QListWidget::itemActivated, this, [this] { addChosenNode(); });
    connect(addNodeList_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        // The current item is null when the list is emptied, and fillAddNodeList then sets the
        // hint itself.
        if (current)
            addNodeHint_->setText(current->toolTip());
    });
    // Both widgets pass their events to the view first, so Escape can close the popup from either
    // one.
    addNodeSearch_->installEventFilter(this);
    addNodeList_->installEventFilter(this);
}

void NodeGraphView::showAddNodeAtCursor() {
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    showAddNode(rect().contains(cursor) ? QPointF(cursor) : QPointF(width() / 2.0, height() / 2.0));
}

void NodeGraphView::showAddNode(const QPointF& viewPoint) {
    // Taken from the unclamped point: the node lands where the user asked even when the popup has
    // to shift to fit.
    addNodePoint_ = state_.toScene(viewPoint);
    // The bars float over the editor as its siblings: a child of the window itself, raised, the
    // popup draws above every one of them, styled as in the view.
    QWidget* host = window();
    if (addNodePopup_->parentWidget() != host) {
        addNodePopup_->setParent(host);
        // Once the popup hangs from the window, the sheets of the view and its ancestors below the
        // window no longer reach it, so they are joined into its own.
        addNodePopup_->setStyleSheet(styleSheetsBelow(this, host));
    }
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. In a
    // 1000 x 700 view, a 320 x 380 popup asked for at (900, 600) opens at (680, 320); in a view
    // smaller than the popup it starts at 0.
    const QPoint corner(
        std::clamp(int(viewPoint.x()), 0, std::max(0, width() - addNodePopup_->width())),
        std::clamp(int(viewPoint.y()), 0, std::max(0, height() - addNodePopup_->height())));
    addNodePopup_->move(mapTo(host, corner));
    addNodeSearch_->clear();
    // Nodes saved to the library since the last opening are listed too.
    if (document_)
        document_->refreshLibraryCatalog();
    // Filled explicitly because clearing a field that is already empty sends no textChanged, and
    // the list must also pick up the refreshed catalog.
    fillAddNodeList(QString());
    // Needed after a move to the window as well, since setParent hides a widget.
    addNodePopup_->show();
    addNodePopup_->raise();
    addNodeSearch_->setFocus();
}

void NodeGraphView::searchNodes(const QString& text) {
    if (!isAddNodeOpen())
        showAddNodeAtCursor();
    // Comes after opening, which clears the field; the change of text then refills the list.
    addNodeSearch_->setText(text);
}

void NodeGraphView::fillAddNodeList(const QString& text) {
    addNodeList_->clear();
    addNodeHint_->clear();
    if (!document_)
        return;
    // The search cache lives in the view and is reused from one keystroke to the next. An id
    // without a catalog entry gets no row, and the shared pointer keeps the entry alive while its
    // row is built.
    for (const std::string& id : matchingNodeTypes(*document_, text, &searchTexts_))
        if (const std::shared_ptr<const nlohmann::json> entry = document_->catalogEntry(id))
            addNodeList_->addItem(addNodeRow(id, *entry));
    if (addNodeList_->count() == 0)
        addNodeHint_->setText(
            tr("No node matches. Try what it does: symmetry, density, frizz, collision..."));
    else
        addNodeList_->setCurrentRow(0);
}

void NodeGraphView::addChosenNode() {
    const QListWidgetItem* row = addNodeList_->currentItem();
    if (!row || !document_)
        return;
    const std::string type = row->data(addNodeTypeRole).toString().toStdString();
    hideAddNode();

    const std::shared_ptr<const nlohmann::json> entry = document_->catalogEntry(type);
    QPointF point = addNodePoint_;
    const int current = state_.currentNode.empty() ? -1 : state_.nodeIndex(state_.currentNode);
    std::optional<std::string> input;
    std::string source;
    // Only the first output of the current node is considered for wiring; without one, the node
    // goes to the popup's point.
    if (current >= 0 && !state_.nodes[std::size_t(current)].outputs.empty()) {
        const NodeItem& node = state_.nodes[std::size_t(current)];
        input = inputTaking(entry.get(), node.outputs.front().type);
        if (input) {
            source = node.name;
            // Replaces the popup's point: with the current node at (100, 50), the search for a
            // free place starts at (330, 50).
            point = node.pos + QPointF(230, 0);
        }
    }
    // The size is worked out from the catalog entry because the node does not exist yet, and
    // freeNodePlace needs it to test for overlap.
    const QSizeF size = entry ? nodeSize(descriptionPorts(*entry, "inputs", true).size(),
                                         descriptionPorts(*entry, "outputs", false).size())
                              : nodeSize(0, 0);
    // Over another node, one of the two could be neither seen nor picked.
    point = freeNodePlace(state_.nodes, point, size);
    std::string created;
    const std::string result =
        input ? document_->addNodeAfter(type, float(point.x()), float(point.y()), source, *input,
                                        &created)
              : document_->addNode(type, float(point.x()), float(point.y()), &created);
    // No return here: a refusal may concern only the wire, in which case the node exists and must
    // still be shown.
    if (!result.empty())
        emit message(QString::fromStdString(result));
    emit edited();
    reload();
    // A node whose wiring was refused stays, and is selected.
    selectNode(document_->node(created) ? created : std::string());
}

void NodeGraphView::hideAddNode() {
    addNodePopup_->hide();
    setFocus();
}

// Tests the explicit hidden flag, so an opened popup counts as open even while its window is not
// on screen.
bool NodeGraphView::isAddNodeOpen() const { return !addNodePopup_->isHidden(); }

QString NodeGraphView::addNodeHintText() const { return addNodeHint_->text(); }

QStringList NodeGraphView::addNodeListTexts() const {
    QStringList texts;
    for (int i = 0; i < addNodeList_->count(); ++i)
        texts.push_back(addNodeList_->item(i)->text());
    return texts;
}

std::vector<std::string> NodeGraphView::addNodeListTypes() const {
    std::vector<std::string> types;
    for (int i = 0; i < addNodeList_->count(); ++i)
        types.push_back(addNodeList_->item(i)->data(addNodeTypeRole).toString().toStdString());
    return types;
}

bool NodeGraphView::addNodePopupKey(QObject* watched, int key) {
    if (key == Qt::Key_Escape) {
        hideAddNode();
        return true;
    }
    const int rows = addNodeList_->count();
    // Arrows are handled only for the search field, which keeps the focus while the list's row
    // moves; the list deals with its own arrows.
    if (watched != addNodeSearch_ || rows == 0 || (key != Qt::Key_Down && key != Qt::Key_Up))
        return false;
    const int row = addNodeList_->currentRow();
    // Stops at both ends without wrapping: with 5 rows, Down on row 4 stays at 4. With no current
    // row (-1), either key picks row 0.
    addNodeList_->setCurrentRow(key == Qt::Key_Down ? std::min(row + 1, rows - 1)
                                                    : std::max(row - 1, 0));
    return true;
}

} // namespace velloran::app
