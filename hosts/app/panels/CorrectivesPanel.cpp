/*
 * Lists the groom's corrective layers and decides where brush strokes go: to the guides, into a
 * corrective layer or into a Sculpt node. `refresh` rebuilds the tree and the target box from the
 * document with `syncing` set, so that filling them isn't taken for user input. The layer target
 * is the panel's own state in `targetLayerName`, while the node target is the document's shot
 * layer; the two setters keep at most one of them chosen. Changes of target end in `updateTarget`,
 * which rewrites the explanation and passes the layer target, time and frame to the brush session.
 */
#include "app/panels/CorrectivesPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/correctiveRowValues.h"
#include "app/panels/detail/colorStyle.h"
#include "app/panels/nearestFrame.h"
#include "app/strokes/BrushSession.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/countText.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "session/GroomSession.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace velloran::app {

namespace {

// The target box's data of a Sculpt node's entry.
const QString sculptNodeEntry = QStringLiteral("node:");

} // namespace

CorrectivesPanel::CorrectivesPanel(QWidget* parent) : QWidget(parent) {
    // The title the main window gives the panel's floating frame.
    setWindowTitle(tr("Correctives"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(8);

    layerTree = new QTreeWidget(this);
    layerTree->setObjectName(QStringLiteral("correctiveLayers"));
    layerTree->setHeaderLabels({tr("Layer"), tr("Weight"), tr("Frames")});
    layerTree->setToolTip(tr("The corrective layers over the animated groom: untick to turn one "
                             "off, double-click to rename"));
    layerTree->header()->setStretchLastSection(false);
    layerTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layerTree->setRootIsDecorated(false);
    layout->addWidget(layerTree, 1);

    weightSlider = new ValueSlider(this);
    weightSlider->setObjectName(QStringLiteral("correctiveWeight"));
    weightSlider->setStacked(true);
    weightSlider->setCaption(tr("Weight"));
    weightSlider->setRange(0.0, 1.0);
    weightSlider->setLimits(0.0, 1.0);
    weightSlider->setDecimals(2);
    weightSlider->setFill(theme::purple());
    weightSlider->setToolTip(tr("How much of the current layer applies (its envelope's weight)"));
    layout->addWidget(weightSlider);

    auto* buttons = new QHBoxLayout;
    newLayerButton = new QPushButton(tr("New layer"), this);
    newLayerButton->setObjectName(QStringLiteral("newCorrective"));
    newLayerButton->setToolTip(tr("A corrective on every frame"));
    buttons->addWidget(newLayerButton);
    fixFrameButton = new QPushButton(tr("Fix this frame"), this);
    fixFrameButton->setObjectName(QStringLiteral("fixThisFrame"));
    fixFrameButton->setToolTip(
        tr("A corrective full at the timeline's frame, fading in and out over six frames"));
    buttons->addWidget(fixFrameButton);
    removeButton = new QPushButton(tr("Remove"), this);
    removeButton->setObjectName(QStringLiteral("removeCorrective"));
    buttons->addWidget(removeButton);
    layout->addLayout(buttons);

    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(new QLabel(tr("Sculpt into"), this));
    targetBox = new QComboBox(this);
    targetBox->setObjectName(QStringLiteral("sculptInto"));
    targetBox->setToolTip(tr("Where the brushes' strokes go: the guides themselves (the base "
                             "groom), or a corrective layer at the timeline's frame (a shot "
                             "sculpt: the difference rides along with the motion)"));
    targetRow->addWidget(targetBox, 1);
    layout->addLayout(targetRow);

    clearEditsButton = new QPushButton(tr("Clear Edits"), this);
    clearEditsButton->setObjectName(QStringLiteral("clearNodeEdits"));
    clearEditsButton->setToolTip(tr("Drop every stroke kept in the picked Sculpt node: its guides "
                                    "as it is fed them (one undo step)"));
    clearEditsButton->hide();
    layout->addWidget(clearEditsButton);

    targetLabel = new QLabel(tr("Strokes edit the guides."), this);
    targetLabel->setObjectName(QStringLiteral("strokeTarget"));
    targetLabel->setWordWrap(true);
    targetLabel->setFont(theme::uiFont(12, 500));
    targetLabel->setStyleSheet(detail::colorStyle(theme::textMuted()));
    layout->addWidget(targetLabel);

    connect(layerTree, &QTreeWidget::itemChanged, this, &CorrectivesPanel::rowChanged);
    connect(layerTree, &QTreeWidget::currentItemChanged, this,
            &CorrectivesPanel::currentRowChanged);
    // A press notes which document the drag began on. The weight is written only at the release,
    // so a drag makes one edit, and only if the count is unchanged: pressed at count 3, a
    // `setDocument` during the drag makes it 4 and the value is dropped instead of landing in
    // another document's layer.
    connect(weightSlider, &ValueSlider::pressed, this,
            [this] { weightDragStart = documentChanges; });
    connect(weightSlider, &ValueSlider::released, this, [this] {
        if (!syncing && weightDragStart == documentChanges)
            setLayerWeight(currentLayer(), float(weightSlider->value()));
    });
    connect(newLayerButton, &QPushButton::clicked, this, [this] { addLayer(true, 6.0); });
    connect(fixFrameButton, &QPushButton::clicked, this, [this] { addLayer(false, 6.0); });
    connect(removeButton, &QPushButton::clicked, this, [this] { removeLayer(currentLayer()); });
    connect(targetBox, &QComboBox::currentIndexChanged, this, &CorrectivesPanel::targetChosen);
    connect(clearEditsButton, &QPushButton::clicked, this, &CorrectivesPanel::clearNodeEdits);

    // There is no document yet. The refresh still runs, to give the target box its first entry and
    // to disable the controls that need a current layer.
    setEnabled(false);
    refresh();
}

CorrectivesPanel::~CorrectivesPanel() = default;

// Null is allowed and disables the panel. The count goes up on each call, which cancels a weight
// drag in progress, and the layer target is dropped because its name belonged to the previous
// document's layers.
void CorrectivesPanel::setDocument(GroomDocument* shown) {
    document = shown;
    ++documentChanges;
    targetLayerName.clear();
    setEnabled(document != nullptr);
    refresh();
    updateTarget();
}

// Passes the current target on at once, so a newly bound session doesn't wait for the next change.
// With null, `updateTarget` only updates the panel itself.
void CorrectivesPanel::setBrushSession(BrushSession* session) {
    brushSession = session;
    updateTarget();
}

// Rebuilds the rows and the target entries, keeping the current row and the stroke target by name
// where they still exist. It doesn't emit `targetChanged`, even when a vanished layer sends the
// target back to the base groom.
void CorrectivesPanel::refresh() {
    syncing = true;
    // Has to be read before `clear`, which deletes the rows that hold the name.
    const std::string previous = currentLayer();
    layerTree->clear();
    QTreeWidgetItem* current = nullptr;
    const GroomSession* session =
        document ? document->readableSession("the Correctives panel") : nullptr;
    if (session) {
        const double fps = document->frameRate();
        // The section text sectionText copies, read in place: a played frame refreshes the panel
        // and a copy of 20 layers' offsets costs as much as the rest of the refresh ten times over.
        const std::string& text = session->groom().correctives;
        // The JSON is parsed only when it differs from the text parsed last, so a refresh for a
        // mere change of frame costs one string comparison.
        if (text != parsedText) {
            // Unreadable: no rows and no message, the session reports the section already.
            try {
                parsedLayers = Correctives::fromJson(text);
            } catch (const std::exception&) {
                // When `fromJson` throws, the assignment doesn't take place, so the layers of the
                // previous text would stay listed without this reset.
                parsedLayers = {};
            }
            // Kept after a failure too, so unreadable text isn't parsed again at every refresh
            // until it changes.
            parsedText = text;
        }
        for (const CorrectiveLayer& layer : parsedLayers.layers) {
            auto* row = new QTreeWidgetItem(layerTree);
            const QString name = QString::fromStdString(layer.name);
            row->setText(0, name);
            // The name is stored a second time as data: an inline rename changes the text first,
            // and the data still tells which layer the row stands for.
            row->setData(0, Qt::UserRole, name);
            row->setFlags(row->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
            row->setCheckState(0, layer.enabled ? Qt::Checked : Qt::Unchecked);
            row->setToolTip(0,
                            tr("%1 with offsets")
                                .arg(countText(layer.offsets.size(), tr("guide"), tr("guides"))));
            row->setText(1, QStringLiteral("%1%").arg(weightPercent(layer.weight)));
            // The slider takes its position from this unrounded weight and not from the percentage
            // in the text.
            row->setData(1, Qt::UserRole, double(layer.weight));
            const CorrectiveSpan span = correctiveSpan(layer, fps);
            // Keys take precedence, then "all frames"; what remains is a layer around a single
            // frame. A span with frame 12 and a fade of 6 reads "frame 12 ± 6".
            if (span.keys > 0)
                row->setText(2, countText(span.keys, tr("key"), tr("keys")));
            else if (span.allFrames)
                row->setText(2, tr("all frames"));
            else
                row->setText(2, tr("frame %1 ± %2").arg(span.frame).arg(span.fadeFrames));
            // If two layers share a name, the first one becomes current. The search for the target
            // entry further down follows the same rule.
            if (!current && layer.name == previous)
                current = row;
        }
    }
    if (!current && layerTree->topLevelItemCount() > 0)
        current = layerTree->topLevelItem(0);
    layerTree->setCurrentItem(current);
    // Called directly because `setCurrentItem` emits nothing when the current item doesn't change,
    // as in an empty tree; the Remove button and the slider would then keep their old state.
    currentRowChanged(current);

    targetBox->clear();
    targetBox->addItem(tr("Base groom (the guides)"));
    bool found = false;
    for (int i = 0; i < layerTree->topLevelItemCount(); ++i) {
        const QString name = layerTree->topLevelItem(i)->data(0, Qt::UserRole).toString();
        targetBox->addItem(name, name);
        if (!found && !targetLayerName.empty() && name.toStdString() == targetLayerName) {
            // Entry 0 is the base groom, so the layer in row i sits at entry i + 1.
            targetBox->setCurrentIndex(i + 1);
            found = true;
        }
    }
    // The layer was removed or renamed elsewhere. Keeping the name would send strokes to a layer
    // that is no longer listed.
    if (!targetLayerName.empty() && !found)
        targetLayerName.clear();
    if (document) {
        // Which node is the target is read from the document at each refresh, so a change made
        // outside the panel shows up here. Nodes are listed after the layers, and a match replaces
        // the entry selected above.
        const std::string node = sculptNode();
        for (const std::string& sculpt : document->sculptNodes()) {
            const QString name = QString::fromStdString(sculpt);
            const auto sculpted = document->sculptedGuideCount(sculpt);
            targetBox->addItem(sculpted > 0
                                   ? tr("Node: %1 (%2 sculpted)")
                                         .arg(name, countText(sculpted, tr("guide"), tr("guides")))
                                   : tr("Node: %1").arg(name),
                               sculptNodeEntry + name);
            if (sculpt == node) {
                targetBox->setCurrentIndex(targetBox->count() - 1);
                found = true;
            }
        }
    }
    if (!found)
        targetBox->setCurrentIndex(0);
    syncing = false;
    // Runs after the rebuild, when `targetLayerName` has been checked against the layers that
    // exist now.
    updateTarget();
}

std::string CorrectivesPanel::sculptNode() const {
    return document ? document->shotLayer() : std::string();
}

// The name as the document knows it, or an empty string without a current row. It comes from the
// row's data, so it stays the old name while a rename is being handled.
std::string CorrectivesPanel::currentLayer() const {
    const QTreeWidgetItem* row = layerTree->currentItem();
    return row ? row->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

// Sets the document's shot layer; an empty name releases the Sculpt node. Needs a document, which
// both callers check first. After a refusal it reports the message and returns false, and the
// callers then leave their own state unchanged.
bool CorrectivesPanel::applyShotLayer(const std::string& name) {
    if (const std::string refused = document->setShotLayer(name); !refused.empty()) {
        emit message(QString::fromStdString(refused));
        updateTarget();
        return false;
    }
    return true;
}

// Directs strokes into the named corrective layer, or to the guides for an empty name. An active
// Sculpt node has to be released first, and if the document refuses, the target stays as it was.
void CorrectivesPanel::setTargetLayer(const std::string& name) {
    if (document && !document->shotLayer().empty()) {
        if (!applyShotLayer(std::string()))
            return;
        targetLayerName = name;
        showTargetEntry(QString::fromStdString(name));
        updateTarget();
        // Releasing the node changed the document, hence `edited` as well. The branch below
        // changes only the panel's own choice, so it emits `targetChanged` alone, and nothing at
        // all when the name is already the target.
        emit targetChanged();
        emit edited();
    } else if (name != targetLayerName) {
        targetLayerName = name;
        showTargetEntry(QString::fromStdString(name));
        updateTarget();
        emit targetChanged();
    }
}

// Makes a Sculpt node the stroke target through the document. Choosing the node that is already
// active does nothing, so no needless edit is made.
void CorrectivesPanel::setTargetNode(const std::string& name) {
    if (!document || name == document->shotLayer())
        return;
    if (!applyShotLayer(name))
        return;
    if (!name.empty()) {
        // Layer and node exclude each other, so the layer's name goes once the document has
        // accepted the node.
        targetLayerName.clear();
        if (const int entry = targetBox->findData(sculptNodeEntry + QString::fromStdString(name));
            entry >= 0) {
            // Selecting the entry fires `currentIndexChanged`, and the guard keeps `targetChosen`
            // from treating it as a new pick. A node the box doesn't list yet gives -1 and is
            // shown by the next refresh.
            const bool was = std::exchange(syncing, true);
            targetBox->setCurrentIndex(entry);
            syncing = was;
        }
    }
    updateTarget();
    emit targetChanged();
    emit edited();
}

void CorrectivesPanel::clearNodeEdits() {
    const std::string node = sculptNode();
    if (!document || node.empty())
        return;
    if (const std::string failure = document->clearSculptEdits(node); !failure.empty()) {
        emit message(tr("Cannot clear %1's edits: %2")
                         .arg(QString::fromStdString(node), QString::fromStdString(failure)));
        return;
    }
    // Rebuilds the target box, whose entry for the node carries the number of sculpted guides.
    refresh();
    emit edited();
}

// Brings the label, the Clear Edits button and the brush session in line with the target; a node
// is described ahead of a layer. Time and frame are passed as they are at this call, so it has to
// run again when the document's time moves, or strokes would go in at the old frame.
void CorrectivesPanel::updateTarget() {
    const bool intoLayer = document && !targetLayerName.empty();
    const std::string node = sculptNode();
    if (!node.empty())
        targetLabel->setText(tr("Strokes shape the guides node %1 hands on; they are kept in the "
                                "node and follow the guides when what feeds it changes.")
                                 .arg(QString::fromStdString(node)));
    else if (intoLayer)
        targetLabel->setText(
            tr("Strokes sculpt the groom as shown at frame %1 into layer '%2'.")
                .arg(QString::number(documentFrame()), QString::fromStdString(targetLayerName)));
    else
        targetLabel->setText(tr("Strokes edit the guides."));
    clearEditsButton->setVisible(!node.empty());
    if (brushSession)
        brushSession->setCorrectiveTarget(intoLayer, documentTime(), documentFrame(),
                                          targetLayerName);
}

void CorrectivesPanel::targetChosen(int index) {
    if (syncing)
        return;
    // Entry 0 and an index of -1 both give an empty choice, which `setTargetLayer` takes as the
    // base groom. Otherwise the prefix tells nodes from layers: "node:Fringe" loses its five
    // leading characters and goes on as node "Fringe", while a plain "Fringe" is a layer.
    const QString choice = index > 0 ? targetBox->itemData(index).toString() : QString();
    if (choice.startsWith(sculptNodeEntry))
        setTargetNode(choice.mid(sculptNodeEntry.size()).toStdString());
    else
        setTargetLayer(choice.toStdString());
}

void CorrectivesPanel::currentRowChanged(QTreeWidgetItem* current) {
    removeButton->setEnabled(current != nullptr);
    weightSlider->setEnabled(current != nullptr);
    if (current) {
        // The earlier value is restored instead of writing false, because `refresh` calls this
        // while it holds the flag itself; clearing it here would leave the rest of the rebuild
        // unguarded.
        const bool was = std::exchange(syncing, true);
        weightSlider->setValue(current->data(1, Qt::UserRole).toDouble());
        syncing = was;
    }
}

// Shows the entry with this data without triggering `targetChosen`. Empty or unlisted data shows
// entry 0, the base groom.
void CorrectivesPanel::showTargetEntry(const QString& data) {
    const int entry = data.isEmpty() ? -1 : targetBox->findData(data);
    const bool was = std::exchange(syncing, true);
    targetBox->setCurrentIndex(entry < 0 ? 0 : entry);
    syncing = was;
}

double CorrectivesPanel::documentTime() const { return document ? document->currentTime : 0.0; }

// The frame nearest to the document's current time at its own frame rate, or 0 without a document.
// The label names this frame and the brush session gets the same one.
int CorrectivesPanel::documentFrame() const {
    return document ? int(nearestFrame(document->currentTime, document->frameRate())) : 0;
}

} // namespace velloran::app
