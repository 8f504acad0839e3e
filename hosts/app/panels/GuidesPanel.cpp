/*
 * Shows a groom's guide groups, selection, parts and flow, and sends each button's request on to
 * one of the panel's methods. The constructor builds the tree first, because the other builders
 * take their parent widget from it. setDocument stores the groom and calls refresh, which rebuilds
 * every list from the document instead of patching it. The current group is kept by name, since
 * the tree's items do not outlive a refresh. `updating` is true during a refresh, so that handlers
 * can tell its writes from the user's.
 */
#include "app/panels/GuidesPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/groupTreeRows.h"
#include "app/panels/partsAndFlowSummary.h"
#include "app/ui/countText.h"
#include "brush/StrokeEdit.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomSession.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace velloran::app {

GuidesPanel::GuidesPanel(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("guidesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);

    groupTree = new QTreeWidget(content);
    groupTree->setObjectName(QStringLiteral("groupTree"));
    groupTree->setColumnCount(2);
    groupTree->setHeaderLabels({tr("Group"), tr("Guides")});
    groupTree->header()->setStretchLastSection(false);
    groupTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    groupTree->setMinimumHeight(132);
    // Every row is one line: the view need not measure each one at every refresh.
    groupTree->setUniformRowHeights(true);
    groupTree->setToolTip(tr("The guide groups: untick to hide one, double-click to rename"));
    layout->addWidget(groupTree, 1);

    selectionLabel = new QLabel(tr("No guides selected"), content);
    selectionLabel->setObjectName(QStringLiteral("selectionLabel"));
    layout->addWidget(selectionLabel, 0);

    auto* grid = new QGridLayout;
    buildButtons(grid);
    layout->addLayout(grid, 0);
    layout->addWidget(buildPartsAndFlow(), 0);
    // Hands the content widget over to the scroll area, once its layout is complete.
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // itemChanged reports the program's writes as well as a user's tick or rename. refresh sets
    // texts, flags and check states on every row, so it holds `updating` true meanwhile.
    connect(groupTree, &QTreeWidget::itemChanged, this, &GuidesPanel::groupItemChanged);
    // A refresh sets them once it has its current row: no buttons flicker while it rebuilds.
    connect(groupTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!updating)
            enableGroupButtons();
    });
    // Nothing can be clicked until setDocument brings a groom; a null one disables the panel
    // again.
    setEnabled(false);
}

// Needs `groupTree` to exist inside the content widget: the buttons become its siblings there. The
// buttons whose state changes later are kept as members, the others as locals.
void GuidesPanel::buildButtons(QGridLayout* grid) {
    QWidget* parent = groupTree->parentWidget();
    // Creates the button, names it and places it in one grid row, over `span` columns. The
    // returned pointer serves for connecting it and, for some, enabling it later.
    const auto button = [&](const char* name, const QString& text, const QString& toolTip, int row,
                            int column, int span) {
        auto* control = new QPushButton(text, parent);
        control->setObjectName(QString::fromLatin1(name));
        control->setToolTip(toolTip);
        grid->addWidget(control, row, column, 1, span);
        return control;
    };
    addGroupButton =
        button("addGroup", tr("Add group"), tr("A new root group (primary guides)"), 0, 0, 1);
    addChildGroupButton =
        button("addChildGroup", tr("Add child group"),
               tr("A new group under the current one (its guides follow the parent's)"), 0, 1, 1);
    removeGroupButton =
        button("removeGroup", tr("Remove group"),
               tr("Removes the current group, its sub-groups and their guides"), 1, 0, 1);
    selectGroupButton = button("selectGroup", tr("Select group"),
                               tr("Selects the current group's guides"), 1, 1, 1);
    generateChildrenButton = button(
        "generateChildren", tr("Generate children"),
        tr("Children for every guide of the current group, inside their tubes, into a child group"),
        2, 0, 1);
    childrenSpin = new QSpinBox(parent);
    childrenSpin->setObjectName(QStringLiteral("childrenCount"));
    childrenSpin->setRange(1, 64);
    childrenSpin->setValue(5);
    childrenSpin->setPrefix(tr("x "));
    childrenSpin->setToolTip(tr("Children per parent guide"));
    grid->addWidget(childrenSpin, 2, 1);
    deleteSelectedButton = button(
        "deleteSelected", tr("Delete selected guides"),
        tr("Removes the selected guides with their descendants (Delete in the viewport)"), 3, 0, 2);
    // This button and the next three stay locals: neither refresh nor enableGroupButtons switches
    // them, so they follow the panel's own enabled state.
    QPushButton* mirror =
        button("mirrorGroup", tr("Mirror group +X → -X"),
               tr("Copies the current root group's guides on the +X side over the -X side (their "
                  "descendants too)"),
               4, 0, 1);
    QPushButton* sync = button("symmetrySync", tr("Sync symmetry"),
                               tr("Makes the whole groom symmetric across x = 0 from the +X side: "
                                  "every root group, children with their parents"),
                               4, 1, 1);
    QPushButton* promote = button("promoteGroup", tr("Promote group"),
                                  tr("Moves the current group one level up: its guides follow "
                                     "their grandparents (primaries at the root)"),
                                  5, 0, 2);
    QPushButton* resample =
        button("resampleGuides", tr("Resample"),
               tr("The selected (else every) guide resampled along its smooth curve to this many "
                  "segments"),
               6, 0, 1);
    segmentsSpin = new QSpinBox(parent);
    segmentsSpin->setObjectName(QStringLiteral("resampleSegments"));
    segmentsSpin->setRange(1, 256);
    segmentsSpin->setValue(16);
    segmentsSpin->setSuffix(tr(" seg"));
    grid->addWidget(segmentsSpin, 6, 1);

    // The current group is read at the click, not when connecting, so the handlers below act on
    // whichever row is current then.
    connect(mirror, &QPushButton::clicked, this, [this] { mirrorGroup(currentGroup(), true); });
    connect(sync, &QPushButton::clicked, this, [this] { symmetrySync(true); });
    connect(promote, &QPushButton::clicked, this, [this] { promoteGroup(currentGroup()); });
    connect(resample, &QPushButton::clicked, this,
            [this] { resampleGuides(segmentsSpin->value()); });
    // An empty parent name asks for a root group; the child button passes the current group
    // instead.
    connect(addGroupButton, &QPushButton::clicked, this, [this] { addGroup({}); });
    connect(addChildGroupButton, &QPushButton::clicked, this, [this] { addGroup(currentGroup()); });
    connect(removeGroupButton, &QPushButton::clicked, this,
            [this] { removeGroup(currentGroup()); });
    connect(selectGroupButton, &QPushButton::clicked, this,
            [this] { selectGroup(currentGroup()); });
    connect(generateChildrenButton, &QPushButton::clicked, this,
            [this] { generateChildren(currentGroup(), childrenSpin->value()); });
    connect(deleteSelectedButton, &QPushButton::clicked, this, [this] { deleteSelected(); });
}

QGroupBox* GuidesPanel::buildPartsAndFlow() {
    auto* box = new QGroupBox(tr("Parts and flow"), groupTree->parentWidget());
    auto* grid = new QGridLayout(box);
    partList = new QListWidget(box);
    partList->setObjectName(QStringLiteral("partList"));
    partList->setFixedHeight(72);
    partList->setUniformItemSizes(true);
    partList->setToolTip(
        tr("The parts the Part brush drew (a Part node parts the hair along them)"));
    grid->addWidget(partList, 0, 0, 1, 2);
    removePartButton = new QPushButton(tr("Remove part"), box);
    removePartButton->setObjectName(QStringLiteral("removePart"));
    grid->addWidget(removePartButton, 1, 0);
    clearPartsButton = new QPushButton(tr("Clear parts"), box);
    clearPartsButton->setObjectName(QStringLiteral("clearParts"));
    grid->addWidget(clearPartsButton, 1, 1);
    flowLabel = new QLabel(tr("No flow"), box);
    flowLabel->setObjectName(QStringLiteral("flowLabel"));
    grid->addWidget(flowLabel, 2, 0);
    clearFlowButton = new QPushButton(tr("Clear flow"), box);
    clearFlowButton->setObjectName(QStringLiteral("clearFlow"));
    clearFlowButton->setToolTip(tr("Removes every flow arrow and sink the Flow brush laid"));
    grid->addWidget(clearFlowButton, 2, 1);

    // The button is enabled by the number of parts, not by a choice, so a click may come with no
    // current item and then does nothing. The item's text is the part's exact name, as refresh
    // wrote it.
    connect(removePartButton, &QPushButton::clicked, this, [this] {
        if (const QListWidgetItem* item = partList->currentItem())
            removePart(item->text().toStdString());
    });
    connect(clearPartsButton, &QPushButton::clicked, this, [this] { clearParts(); });
    connect(clearFlowButton, &QPushButton::clicked, this, [this] { clearFlow(); });
    return box;
}

void GuidesPanel::setDocument(GroomDocument* groom) {
    document = groom;
    // Goes up on every call, also for a null groom or the same one again.
    ++documentChanges;
    setEnabled(document != nullptr);
    refresh();
}

// Reads the name stored under UserRole, not the visible text. The text is editable, so after a
// rename in the tree the stored value is still the name from the last refresh. No item gives an
// empty string.
std::string GuidesPanel::groupOfItem(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

std::string GuidesPanel::currentGroup() const { return groupOfItem(groupTree->currentItem()); }

// Parsed from the document's part section at each call; nothing is cached, and without a document
// the list is empty.
std::vector<std::string> GuidesPanel::partNames() const {
    if (!document)
        return {};
    return partNamesOf(document->sectionText(StrokeSection::partData));
}

void GuidesPanel::enableGroupButtons() {
    // An empty name means no current row. These four buttons need a group to work on, while "Add
    // group" does not.
    const bool hasGroup = !currentGroup().empty();
    for (QPushButton* button :
         {addChildGroupButton, removeGroupButton, selectGroupButton, generateChildrenButton})
        button->setEnabled(hasGroup);
}

void GuidesPanel::refresh() {
    updating = true;
    // Taken before clear(), which deletes the items and with them the stored name.
    const std::string current = currentGroup();
    groupTree->clear();
    QTreeWidgetItem* currentRow = nullptr;
    // Without a document or a readable session the tree stays empty, and the code after this block
    // still runs.
    if (GroomSession* session =
            document ? document->readableSession("the Guides panel") : nullptr) {
        if (const std::shared_ptr<const GuideHierarchy> hierarchy = session->currentHierarchy()) {
            std::vector<QTreeWidgetItem*> items;
            for (const GroupTreeRow& row : groupTreeRows(*hierarchy)) {
                // `items` holds one entry for each row so far, so a row number is also its index
                // there. A parent must come before its children: for rows A (-1), B (0) and C (1),
                // C goes under B, which goes under A.
                auto* item = row.parentRow < 0 ? new QTreeWidgetItem(groupTree)
                                               : new QTreeWidgetItem(items[row.parentRow]);
                const QString name = QString::fromStdString(row.name);
                item->setText(0, name);
                // Stored beside the text so that groupOfItem can still find the group once the
                // text has been edited.
                item->setData(0, Qt::UserRole, name);
                item->setText(1, QString::number(row.guides));
                item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
                // The tick means visible, the reverse of the document's set, which lists the
                // hidden groups.
                item->setCheckState(0, document->hiddenGroupNames.contains(row.name) ? Qt::Unchecked
                                                                                     : Qt::Checked);
                item->setExpanded(true);
                items.push_back(item);
                // The first row with the earlier name wins; the new item only stands in for the
                // deleted one.
                if (!currentRow && row.name == current)
                    currentRow = item;
            }
        }
        const std::size_t selected = document->selectedGuides.size();
        selectionLabel->setText(
            selected == 0 ? tr("No guides selected")
                          : tr("%1 selected").arg(countText(selected, tr("guide"), tr("guides"))));
        deleteSelectedButton->setEnabled(selected > 0);
    }

    // Outside the session block because parts and flow come from the document's section texts, not
    // from the guide hierarchy.
    partList->clear();
    for (const std::string& name : partNames())
        partList->addItem(QString::fromStdString(name));
    removePartButton->setEnabled(partList->count() > 0);
    clearPartsButton->setEnabled(partList->count() > 0);

    const FlowCounts flow =
        document ? flowCountsOf(document->sectionText(StrokeSection::flowData)) : FlowCounts{};
    // Either kind is enough: no arrows and one sink still count as flow, and both numbers are then
    // shown.
    const bool hasFlow = flow.arrows + flow.sinks > 0;
    flowLabel->setText(hasFlow ? tr("%1, %2").arg(countText(flow.arrows, tr("arrow"), tr("arrows")),
                                                  countText(flow.sinks, tr("sink"), tr("sinks")))
                               : tr("No flow"));
    clearFlowButton->setEnabled(hasFlow);

    // The earlier group may have been removed or renamed, or there was none. The first root group
    // takes its place; an empty tree leaves the pointer null, so no row is current.
    if (!currentRow && groupTree->topLevelItemCount() > 0)
        currentRow = groupTree->topLevelItem(0);
    groupTree->setCurrentItem(currentRow);
    // Called directly because the currentItemChanged handler skips its work while `updating` is
    // true. The flag goes down last, after the final write to the tree.
    enableGroupButtons();
    updating = false;
}

} // namespace velloran::app
