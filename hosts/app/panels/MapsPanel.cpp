/*
 * Builds the panel that lists a groom's maps and keeps its controls in step with the selected one.
 * A refresh refills the list and the paint map box from the document and then runs syncSelection,
 * which sets the controls for the current row; picking another row runs syncSelection alone. The
 * map's name, kept in each row's user data, is the link between list and document. While the code
 * itself changes widgets it raises `updating`, and the handlers connected in the constructor for
 * the list, the tick and the channel then do nothing. Ticking the box or changing the channel goes
 * the other way, through showOnScalp into the document.
 */
#include "app/panels/MapsPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/detail/appendComboItems.h"
#include "app/panels/detail/colorStyle.h"
#include "app/panels/panelButton.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>

namespace velloran::app {

MapsPanel::MapsPanel(QWidget* parent) : QWidget(parent) {
    // The title the main window gives the panel's rail button and floating frame.
    setWindowTitle(tr("Maps"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("mapsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll);
    // Made without a parent because setWidget, called once the column is filled, hands it to the
    // scroll area.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(8);

    mapList = new QListWidget(content);
    mapList->setObjectName(QStringLiteral("mapList"));
    mapList->setFixedHeight(120);
    mapList->setToolTip(tr("The groom's painted maps: vertex maps and texture maps on the scalp, "
                           "guide layers on the guides"));
    column->addWidget(mapList);

    emptyLabel = new QLabel(tr("No painted maps yet: make one below, blank or for a setting (For: "
                               "Density to paint hair away with Ctrl; a preset makes the maps it "
                               "reads)"),
                            content);
    emptyLabel->setObjectName(QStringLiteral("mapsEmpty"));
    emptyLabel->setWordWrap(true);
    emptyLabel->setStyleSheet(detail::colorStyle(theme::textMuted()));
    column->addWidget(emptyLabel);

    auto* renameRow = new QHBoxLayout;
    renameRow->setSpacing(6);
    renameEdit = new QLineEdit(content);
    renameEdit->setObjectName(QStringLiteral("renameMap"));
    renameEdit->setPlaceholderText(tr("new name"));
    renameEdit->setToolTip(
        tr("A map's name: letters, digits and _, not starting with a digit (as Maya names them)"));
    renameRow->addWidget(renameEdit, 1);
    RoundButton* renameButton =
        panelButton(content, tr("Rename"), theme::washLight(), theme::text());
    renameButton->setObjectName(QStringLiteral("renameMapButton"));
    renameRow->addWidget(renameButton);
    RoundButton* removeButton =
        panelButton(content, tr("Remove"), theme::washLight(), theme::redLight());
    removeButton->setObjectName(QStringLiteral("removeMap"));
    renameRow->addWidget(removeButton);
    column->addLayout(renameRow);

    column->addWidget(buildNewMapGroup(content));
    column->addWidget(buildPaintGroup(content));

    auto* displayRow = new QHBoxLayout;
    displayRow->setSpacing(8);
    showBox = new QCheckBox(tr("Show on scalp"), content);
    showBox->setObjectName(QStringLiteral("showOnScalp"));
    showBox->setToolTip(tr("The map drawn on the scalp (a vertex map's values, a guide layer "
                           "blended between the guides, a texture at the scalp's vertices)"));
    displayRow->addWidget(showBox);
    channelBox = new QComboBox(content);
    channelBox->setObjectName(QStringLiteral("showChannel"));
    // Not translated, unlike the other texts: showOnScalp passes the item's text to the document
    // as the channel, and syncSelection finds the item again by the document's text.
    for (const char* channel : {"rgb", "r", "g", "b", "a"})
        channelBox->addItem(QString::fromLatin1(channel));
    channelBox->setToolTip(tr("A color map shown in color, or one channel as gray"));
    displayRow->addWidget(channelBox);
    displayRow->addStretch(1);
    column->addLayout(displayRow);
    column->addStretch(1);
    scroll->setWidget(content);

    // Clearing and refilling the list also changes the current item. Those changes are skipped,
    // since refresh runs syncSelection itself once the rows are complete.
    connect(mapList, &QListWidget::currentItemChanged, this, [this] {
        if (!updating)
            syncSelection();
    });
    // The signal also comes when syncSelection sets the tick. Unguarded, selecting a map other
    // than the displayed one would untick the box, call showOnScalp(false) and so take the
    // displayed map off the scalp.
    connect(showBox, &QCheckBox::toggled, this, [this](bool checked) {
        if (!updating)
            showOnScalp(checked);
    });
    // With the box unticked a new channel is not sent; showOnScalp reads it from the combo when
    // the box is ticked.
    connect(channelBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!updating && showBox->isChecked())
            showOnScalp(true);
    });
    connect(renameButton, &RoundButton::clicked, this,
            [this] { report(renameSelected(renameEdit->text().trimmed())); });
    connect(removeButton, &RoundButton::clicked, this, [this] { report(removeSelected()); });

    refresh();
    setEnabled(false);
}

MapsPanel::~MapsPanel() = default;

// The refresh is needed for null too: it empties the list, so no row of the former document stays
// behind in the disabled panel.
void MapsPanel::setDocument(GroomDocument* shown) {
    document = shown;
    setEnabled(document != nullptr);
    refresh();
}

void MapsPanel::setBrushSession(BrushSession* session) { brushSession = session; }

void MapsPanel::refresh() {
    updating = true;
    // Read before the list is cleared, as the name comes from the current item. The selection is
    // kept by name because row numbers shift when maps are added or removed.
    const std::string previous = selectedMap();
    mapList->clear();
    paintMapBox->clear();
    std::vector<detail::ComboItem> choices;
    if (document) {
        const std::vector<MapRow> rows = document->maps();
        QStringList texts;
        // A four-channel texture named dye reads "dye   texture map, color"; with another channel
        // count the last part is empty.
        for (const MapRow& row : rows)
            texts.push_back(QStringLiteral("%1   %2%3")
                                .arg(QString::fromStdString(row.name), mapKindLabel(row.kind),
                                     row.channels == 4 ? tr(", color") : QString()));
        // One insertion for the list, as for the boxes.
        mapList->addItems(texts);
        // The first row is the fallback when nothing was selected before or the selected map is
        // gone, for instance removed or renamed.
        int current = 0;
        for (int i = 0; i < int(rows.size()); ++i) {
            const MapRow& row = rows[std::size_t(i)];
            const QString name = QString::fromStdString(row.name);
            // The texts went into an empty list in the order of `rows`, so item i belongs to
            // rows[i].
            QListWidgetItem* item = mapList->item(i);
            item->setData(Qt::UserRole, name);
            if (row.kind == "texture")
                item->setToolTip(QString::fromStdString(row.image));
            if (row.name == previous)
                current = i;
            choices.push_back({name, name, {}});
        }
        if (!rows.empty())
            mapList->setCurrentRow(current);
    }
    // Added outside the document branch, so the box offers it even with no maps or no document.
    choices.push_back({tr("New..."), QStringLiteral("new"), {}});
    detail::appendComboItems(*paintMapBox, choices);
    emptyLabel->setVisible(mapList->count() == 0);
    // Lowered before the calls below, since syncSelection raises and lowers the flag itself.
    updating = false;
    refreshSettings();
    syncSelection();
}

// Changing the row fires the list's signal, which brings the other controls along through
// syncSelection. A name that is not listed leaves the selection as it was.
void MapsPanel::selectMap(const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (int row = 0; row < mapList->count(); ++row)
        if (mapList->item(row)->data(Qt::UserRole).toString() == wanted) {
            mapList->setCurrentRow(row);
            return;
        }
}

std::string MapsPanel::selectedMap() const {
    const QListWidgetItem* item = mapList->currentItem();
    return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

// Without a selected map `row` is null, which counts as not color: the value slider is shown and
// the channel box disabled. Without a document the name is empty, so painting, showing and
// renaming are disabled and the rest keeps its state.
void MapsPanel::syncSelection() {
    updating = true;
    const std::string name = document ? selectedMap() : std::string();
    const MapRow* row = document ? document->findMap(name) : nullptr;
    syncPaintNote(row);
    if (document) {
        const bool color = row && row->channels == 4;
        // The rows are switched only when one of them is not yet as wanted, which spares a new
        // layout on each selection. isVisibleTo asks about the state within the panel; isVisible
        // would be false for both rows while the panel itself is hidden.
        if (colorRow->isVisibleTo(this) != color || valueSlider->isVisibleTo(this) == color) {
            paintForm->setRowVisible(colorRow, color);
            paintForm->setRowVisible(valueSlider, !color);
            // The column lays the group out again at its new height.
            colorRow->parentWidget()->updateGeometry();
        }
        // The document's paintMap is empty when no map is shown. Without the first test, having no
        // selection would match it and tick the box.
        showBox->setChecked(!name.empty() && name == document->paintMap);
        channelBox->setEnabled(color);
        channelBox->setCurrentText(QString::fromStdString(document->paintChannel));
    }
    paintButton->setEnabled(!name.empty());
    showBox->setEnabled(!name.empty());
    renameEdit->setEnabled(!name.empty());
    updating = false;
    syncPaintMapChoice();
}

void MapsPanel::showOnScalp(bool show) {
    if (!document)
        return;
    const std::string name = selectedMap();
    // Hiding is setting an empty map name; the channel is passed either way.
    document->setPaintTarget(show ? name : std::string(), channelBox->currentText().toStdString());
    {
        // Sets the tick for calls that did not come from the box and takes it back when no map is
        // selected. Blocked, because toggled would otherwise call this method again; the scope
        // ends before displayChanged is emitted.
        const QSignalBlocker blocker(showBox);
        showBox->setChecked(show && !name.empty());
    }
    emit displayChanged();
}

// Any kind other than the two tested is labelled a guide layer, so a new kind needs its own test
// here.
QString MapsPanel::mapKindLabel(const std::string& kind) const {
    if (kind == "vertices")
        return tr("vertex map");
    if (kind == "texture")
        return tr("texture map");
    return tr("guide layer");
}

// An empty text means success, so the results of renameSelected and removeSelected can be passed
// in directly.
void MapsPanel::report(const std::string& failure) {
    if (!failure.empty())
        emit message(QString::fromStdString(failure));
}

} // namespace velloran::app
