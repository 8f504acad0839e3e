/*
 * Edits how card maps are packed into image files: the preset chooser, one row of widgets for each
 * file, and the saving and deleting of user presets. A preset goes from `presets` through
 * applyPreset and setFiles into the controls, and packingPreset reads the controls back into a
 * preset for savePreset. A user's change to a row or to the normal convention calls markCustom,
 * which moves the chooser to "Custom". `presetGuard` tells the panel's own writes from the user's;
 * it is a plain flag, so guarded stretches must not nest. Both build functions must run before
 * applyPreset, which writes into their widgets.
 */
#include "app/panels/ExportPanel.h"

#include "app/panels/cardMapChannelChoice.h"
#include "app/panels/detail/colorStyle.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "cards/builtinCardMapPresets.h"
#include "cards/cardMapCatalog.h"
#include "cards/cardMapPresetFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace velloran::app {
namespace {

// The chooser's item of the user's own packing; shown as it is, like the preset names.
const QString exportCustomPresetText = QStringLiteral("Custom");
// A file channel left out; U+2014.
const QString exportNoChannelText = QStringLiteral("\u2014");

// The chooser's preset items carry their index in the preset list; "Custom" carries none.
int customPresetItemIndex(const QComboBox& chooser) {
    // An item added without user data returns an invalid QVariant, which tells "Custom" apart even
    // from a preset of the same text. With five presets at 0 to 4 and "Custom" behind them the
    // result is 5; without it, -1.
    for (int i = 0; i < chooser.count(); ++i) {
        if (!chooser.itemData(i).isValid())
            return i;
    }
    return -1;
}

} // namespace

// The parent owns the button. It comes back without an object name or a connected signal, so each
// caller adds its own.
RoundButton* ExportPanel::makeSmallButton(const QString& text, QWidget* parent) const {
    auto* button = new RoundButton(parent);
    button->setText(text);
    button->setDiameter(26);
    button->setRadius(9);
    button->setPadding(10);
    button->setFontSize(12);
    button->setFill(theme::washLight(), theme::washLight());
    button->setTextColors(theme::text(), theme::text());
    return button;
}

QWidget* ExportPanel::buildPresetRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    presetBox = new QComboBox(row);
    presetBox->setObjectName(QStringLiteral("mapPreset"));
    presetBox->setToolTip(
        tr("What goes in each file: an engine's layout, every map on its own, or your own"));
    // Clearing and refilling the list moves the current index as well; without the guard each
    // refill would apply whichever preset came first. A user's choice is looked up by its text.
    connect(presetBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!presetGuard)
            applyPreset(presetBox->currentText());
    });
    deleteButton = makeSmallButton(tr("Delete"), row);
    deleteButton->setObjectName(QStringLiteral("deletePreset"));
    deleteButton->setToolTip(tr("Delete this preset of yours (built-in ones stay)"));
    connect(deleteButton, &RoundButton::clicked, this, [this] { deletePreset(); });
    layout->addWidget(presetBox, 1);
    layout->addWidget(deleteButton);
    return row;
}

QWidget* ExportPanel::buildPackingArea(QWidget* parent) {
    packingArea = new QWidget(parent);
    packingArea->setObjectName(QStringLiteral("packingArea"));
    auto* column = new QVBoxLayout(packingArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(1, 1);
    normalBox = new QComboBox(packingArea);
    normalBox->setObjectName(QStringLiteral("normalMap"));
    normalBox->addItem(tr("OpenGL (Y up)"), QStringLiteral("opengl"));
    normalBox->addItem(tr("DirectX (Y down)"), QStringLiteral("directx"));
    normalBox->setToolTip(tr("The normal map's green: OpenGL for Unity, Blender, Maya; DirectX for "
                             "Unreal, 3ds Max"));
    // Connected once both items are in: the first addItem moves the index from -1 to 0, which
    // would otherwise call markCustom in the middle of building.
    connect(normalBox, &QComboBox::currentIndexChanged, this, [this] { markCustom(); });
    // The template is not part of a packing: packingPreset does not read it and applyPreset does
    // not write it, so it survives a change of preset.
    nameTemplateLine = new QLineEdit(QStringLiteral("{name}_{map}"), packingArea);
    nameTemplateLine->setObjectName(QStringLiteral("fileNames"));
    nameTemplateLine->setFont(theme::monoFont(12, 500));
    nameTemplateLine->setToolTip(tr("File names: {name}, {map} (the file's name below) and {res}; "
                                    "the extension is added"));
    grid->addWidget(makeCaption(tr("Normal map"), packingArea), 0, 0);
    grid->addWidget(normalBox, 0, 1);
    grid->addWidget(makeCaption(tr("File names"), packingArea), 1, 0);
    grid->addWidget(nameTemplateLine, 1, 1);
    column->addLayout(grid);

    // A layout of its own keeps the file rows between the grid and "Add file". addFileRow appends
    // to it and to `mapFileRows` together, so both hold the rows in the same order.
    fileRowsLayout = new QVBoxLayout;
    fileRowsLayout->setSpacing(6);
    column->addLayout(fileRowsLayout);

    auto* addRow = new QHBoxLayout;
    auto* add = makeSmallButton(tr("Add file"), packingArea);
    add->setObjectName(QStringLiteral("addFile"));
    connect(add, &RoundButton::clicked, this, [this] { addFile(); });
    addRow->addWidget(add);
    addRow->addStretch();
    column->addLayout(addRow);

    auto* saveRow = new QHBoxLayout;
    presetNameLine = new QLineEdit(packingArea);
    presetNameLine->setObjectName(QStringLiteral("presetName"));
    presetNameLine->setPlaceholderText(tr("Preset name"));
    auto* save = makeSmallButton(tr("Save as preset"), packingArea);
    save->setObjectName(QStringLiteral("savePreset"));
    save->setToolTip(tr("Save this packing as a preset of yours (Documents/Velloran/card_presets: "
                        "every host lists it)"));
    // The result is dropped because savePreset reports success and failure alike in the status
    // line.
    connect(save, &RoundButton::clicked, this, [this] { savePreset(presetNameLine->text()); });
    saveRow->addWidget(presetNameLine, 1);
    saveRow->addWidget(save);
    column->addLayout(saveRow);
    return packingArea;
}

void ExportPanel::reloadPresets(const QString& name) {
    presets = cardMapPresets();
    // The guard covers only the refill. It must be down again before applyPreset, which raises and
    // lowers the same flag itself.
    presetGuard = true;
    presetBox->clear();
    for (int i = 0; i < int(presets.size()); ++i) {
        // The item carries its index in `presets`, which applyPreset searches for. The list and
        // the chooser must therefore be filled together, or an item would point at another preset.
        presetBox->addItem(QString::fromStdString(presets[i].name), i);
        presetBox->setItemData(i, QString::fromStdString(presets[i].description), Qt::ToolTipRole);
    }
    presetGuard = false;
    // The wanted name may be gone, for instance after a deletion. With no preset listed at all
    // nothing is applied and the packing controls keep their contents.
    if (!applyPreset(name) && !presets.empty())
        applyPreset(QString::fromStdString(presets.front().name));
}

bool ExportPanel::applyPreset(const QString& name) {
    const std::string wanted = name.toStdString();
    const auto found = std::find_if(presets.begin(), presets.end(),
                                    [&](const CardMapPreset& p) { return p.name == wanted; });
    // Leaves before the guard is raised or a control is touched, so a failed lookup has no effect
    // and the caller can try another name.
    if (found == presets.end())
        return false;
    // A copy: the rows are rebuilt from it while the list stays as it is.
    const CardMapPreset preset = *found;
    presetGuard = true;
    // "Custom" exists only while it is the current choice. It sits behind the presets, so taking
    // it out shifts none of them.
    if (const int custom = customPresetItemIndex(*presetBox); custom >= 0)
        presetBox->removeItem(custom);
    presetBox->setCurrentIndex(presetBox->findData(int(found - presets.begin())));
    presetDescription->setText(QString::fromStdString(preset.description));
    deleteButton->setEnabled(!preset.builtin);
    // findData gives -1 for a value the box does not offer; max turns that into 0, the first item,
    // instead of leaving the box blank. The format below is treated the same way.
    normalBox->setCurrentIndex(
        std::max(0, normalBox->findData(QString::fromStdString(preset.normal))));
    mapFormatBox->setCurrentIndex(
        std::max(0, mapFormatBox->findData(QString::fromStdString(preset.format))));
    // Called after the format is set, with the preset's depth as the one to keep.
    fillBitDepths(preset.bitDepth);
    setFiles(preset.files);
    presetGuard = false;
    return true;
}

void ExportPanel::markCustom() {
    // Reached from the signals of the controls, which also fire while applyPreset writes them.
    // Without this return, applying a preset would end up showing "Custom".
    if (presetGuard)
        return;
    presetGuard = true;
    int custom = customPresetItemIndex(*presetBox);
    // The item is added on the first change and reused for later ones. It gets no user data, since
    // that is how customPresetItemIndex finds it again.
    if (custom < 0) {
        presetBox->addItem(exportCustomPresetText);
        custom = presetBox->count() - 1;
    }
    // Still under the guard: the chooser's handler would otherwise take "Custom" for a preset name
    // and try to apply it.
    presetBox->setCurrentIndex(custom);
    presetDescription->setText(tr("Your own packing: save it as a preset to keep it"));
    deleteButton->setEnabled(false);
    presetGuard = false;
}

void ExportPanel::setFiles(const std::vector<CardMapFile>& files) {
    // Deleting the row's widget also deletes its line edit, combos and check boxes and takes it
    // out of the layout. The pointers in `mapFileRows` dangle from here until the clear below.
    for (const MapFileRow& row : mapFileRows)
        delete row.widget;
    mapFileRows.clear();
    for (const CardMapFile& file : files)
        addFileRow(file);
    fitToContents();
}

// Builds the row, fills it from the file and only then connects its signals, so filling never
// marks the packing custom. It neither marks custom nor fits the panel's size: setFiles and
// addFile do what they need after it.
void ExportPanel::addFileRow(const CardMapFile& file) {
    MapFileRow row;
    row.widget = new QWidget(packingArea);
    row.widget->setObjectName(QStringLiteral("mapFile"));
    auto* column = new QVBoxLayout(row.widget);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    row.name = new QLineEdit(QString::fromStdString(file.map), row.widget);
    row.name->setObjectName(QStringLiteral("fileName"));
    row.name->setToolTip(tr("The file's {map} in the name template (hair_<this>.tga)"));
    row.colorSpace = new QComboBox(row.widget);
    row.colorSpace->setObjectName(QStringLiteral("colorSpace"));
    row.colorSpace->addItem(tr("Auto"), QStringLiteral("auto"));
    row.colorSpace->addItem(tr("sRGB"), QStringLiteral("srgb"));
    row.colorSpace->addItem(tr("Linear"), QStringLiteral("linear"));
    row.colorSpace->setToolTip(tr("How color channels are written: Auto (sRGB, linear in EXR), "
                                  "sRGB or Linear; data is always linear"));
    row.colorSpace->setCurrentIndex(
        std::max(0, row.colorSpace->findData(QString::fromStdString(file.colorSpace))));
    auto* remove = new QPushButton(tr("×"), row.widget);
    remove->setObjectName(QStringLiteral("removeFile"));
    remove->setFixedWidth(24);
    // The style sheet's button padding alone is wider than that.
    remove->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    remove->setToolTip(tr("Remove this file"));
    top->addWidget(row.name, 1);
    top->addWidget(row.colorSpace);
    top->addWidget(remove);
    column->addLayout(top);

    // One channel a row: two side by side leave their names too little of the panel's width.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(1, 1);
    static const std::array<QString, 4> captions{QStringLiteral("R"), QStringLiteral("G"),
                                                 QStringLiteral("B"), QStringLiteral("A")};
    for (int k = 0; k < 4; ++k) {
        auto* combo = new QComboBox(row.widget);
        combo->setObjectName(QStringLiteral("channel%1").arg(k));
        combo->setToolTip(tr("The map channel this file channel holds (0 or 1: a constant; "
                             "iridescence?: only when the groom has any)"));
        QStringList items;
        // Red has no empty choice, so a row always names a channel for it; green, blue and alpha
        // may be left out.
        if (k > 0)
            items.push_back(exportNoChannelText);
        for (const std::string& channel : cardMapChannelNames())
            items.push_back(QString::fromStdString(channel));
        items.push_back(QStringLiteral("iridescence?"));
        combo->addItems(items);
        auto* inverted = new QCheckBox(tr("inv"), row.widget);
        inverted->setObjectName(QStringLiteral("inverted%1").arg(k));
        inverted->setToolTip(tr("Inverted: 1 - the value"));

        // A file may list fewer than four channels. For {"depth"} red gets "depth" and the other
        // three are looked up with an empty string.
        const CardMapChannelChoice choice = cardMapChannelChoiceOf(
            k < int(file.channels.size()) ? file.channels[k] : std::string());
        inverted->setChecked(choice.inverted);
        const QString text = QString::fromStdString(choice.channel);
        // An empty channel is searched for as the dash. Green, blue and alpha find it at index 0;
        // red does not have it, gets -1 and ends in the last branch, which picks its first
        // channel.
        const int found = combo->findText(text.isEmpty() ? exportNoChannelText : text);
        if (found >= 0) {
            combo->setCurrentIndex(found);
        } else if (!text.isEmpty()) {
            // A channel this build does not list is kept as the preset wrote it.
            combo->addItem(text);
            // packingPreset reads the shown text, so the unlisted name also goes back into a
            // preset saved from this row.
            combo->setCurrentIndex(combo->count() - 1);
        } else {
            combo->setCurrentIndex(0);
        }

        grid->addWidget(makeCaption(captions[k], row.widget), k, 0);
        grid->addWidget(combo, k, 1);
        grid->addWidget(inverted, k, 2);
        row.channels[k] = combo;
        row.inverted[k] = inverted;
    }
    column->addLayout(grid);

    for (int k = 0; k < 4; ++k) {
        connect(row.channels[k], &QComboBox::currentIndexChanged, this, [this] { markCustom(); });
        connect(row.inverted[k], &QCheckBox::toggled, this, [this] { markCustom(); });
    }
    // textEdited fires for typing only, not for setText, unlike the index signals of the combos.
    connect(row.name, &QLineEdit::textEdited, this, [this] { markCustom(); });
    connect(row.colorSpace, &QComboBox::currentIndexChanged, this, [this] { markCustom(); });
    QWidget* widget = row.widget;
    // The row's position is looked up at the click, because earlier removals shift it: with rows
    // A, B and C, removing A moves C from 2 to 1. The widget pointer stays the same and serves as
    // the key.
    connect(remove, &QPushButton::clicked, this, [this, widget] {
        const auto at = std::find_if(mapFileRows.begin(), mapFileRows.end(),
                                     [&](const MapFileRow& r) { return r.widget == widget; });
        if (at != mapFileRows.end())
            removeFile(int(at - mapFileRows.begin()));
    });
    fileRowsLayout->addWidget(row.widget);
    // At once: the layout would show a child of a visible panel only after the next events.
    row.widget->show();
    mapFileRows.push_back(row);
}

void ExportPanel::addFile() {
    CardMapFile file;
    // The number is the row count plus one, so the file added to two rows is called Map3.
    file.map = "Map" + std::to_string(mapFileRows.size() + 1);
    file.channels = {"depth"};
    file.colorSpace = "auto";
    addFileRow(file);
    // Needed here because the new row's signals were connected after it was filled, so nothing has
    // reported the change yet.
    markCustom();
    fitToContents();
}

void ExportPanel::removeFile(int row) {
    if (row < 0 || row >= int(mapFileRows.size()))
        return;
    // Later: the click that asked for it is still being delivered to the row's button.
    QWidget* widget = mapFileRows[row].widget;
    // Hidden and taken out of the layout at once, so that fitToContents below no longer counts a
    // row whose deletion is still pending.
    widget->hide();
    fileRowsLayout->removeWidget(widget);
    widget->deleteLater();
    // Erased now, though the widget lives a little longer: packingPreset must not read the removed
    // row, and a further click from it then finds no match.
    mapFileRows.erase(mapFileRows.begin() + row);
    markCustom();
    fitToContents();
}

CardMapPreset ExportPanel::packingPreset() const {
    CardMapPreset preset;
    // This is the chooser's text, so a changed packing is named "Custom" until savePreset puts the
    // typed name in its place.
    preset.name = presetBox->currentText().toStdString();
    preset.format = mapFormatBox->currentData().toString().toStdString();
    preset.bitDepth = bitDepthBox->currentData().toInt();
    preset.normal = normalBox->currentData().toString().toStdString();
    for (const MapFileRow& row : mapFileRows) {
        CardMapFile file;
        file.map = row.name->text().trimmed().toStdString();
        file.colorSpace = row.colorSpace->currentData().toString().toStdString();
        std::vector<CardMapChannelChoice> choices;
        for (int k = 0; k < 4; ++k) {
            const QString text = row.channels[k]->currentText();
            // A dash becomes an empty choice whatever its "inv" box says. Four choices are passed
            // in the order R, G, B, A, so a gap keeps its place: depth, dash, dash, depth has its
            // second depth at index 3.
            if (text == exportNoChannelText)
                choices.push_back({});
            else
                choices.push_back({text.toStdString(), row.inverted[k]->isChecked()});
        }
        file.channels = packedCardMapChannels(choices);
        preset.files.push_back(std::move(file));
    }
    return preset;
}

bool ExportPanel::savePreset(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        setStatus(tr("Type the preset's name beside Save as preset"), true);
        return false;
    }
    CardMapPreset preset = packingPreset();
    preset.name = trimmed.toStdString();
    std::string path;
    // Saving reports failure by throwing. The return in the handler comes before reloadPresets,
    // which is what keeps the user's edited rows in place.
    try {
        path = saveCardMapPreset(preset);
    } catch (const std::exception& error) {
        setStatus(tr("Can't save: %1").arg(QString::fromStdString(error.what())), true);
        return false;
    }
    // Reads the list again so that the new preset gets an item and an index, then selects it.
    // Applying it also removes "Custom" from the chooser.
    reloadPresets(trimmed);
    setStatus(tr("Saved the preset %1 (%2)").arg(trimmed, QString::fromStdString(path)), false);
    return true;
}

void ExportPanel::deletePreset() {
    // A copy of the name, because reloadPresets below replaces `presets` and refills the chooser;
    // `found` must not be used after that.
    const std::string name = presetBox->currentText().toStdString();
    const auto found = std::find_if(presets.begin(), presets.end(),
                                    [&](const CardMapPreset& p) { return p.name == name; });
    if (found == presets.end() || found->builtin)
        return;
    const bool removed = deleteCardMapPreset(name);
    // Runs whether or not the deletion worked, so the chooser shows what is really listed. The
    // message comes from `removed`, kept from before the reload.
    reloadPresets(QString::fromStdString(builtinCardMapPresets().front().name));
    const QString shown = QString::fromStdString(name);
    if (removed)
        setStatus(tr("Deleted the preset %1").arg(shown), false);
    else
        setStatus(tr("Couldn't delete %1").arg(shown), true);
}

} // namespace velloran::app
