/*
 * Builds the form for new maps, fills its setting lists from the open document, and creates,
 * renames and removes maps. The For and Setting boxes carry a node and param pair as item data.
 * chosenSetting reads it back, and it decides whether createNewMap asks for a linked map by signal
 * or has the document make a blank one. The methods that change maps return the reason for a
 * failure, or an empty text. buildNewMapGroup has to run before the methods that read the form,
 * since they use its boxes unchecked.
 */
#include "app/panels/MapsPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/detail/appendComboItems.h"
#include "app/panels/mappableParams.h"
#include "app/panels/paintableSettingNodes.h"
#include "app/panels/panelButton.h"
#include "app/strokes/BrushSession.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "brush/paintableMaps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>

namespace velloran::app {

namespace {

// The "Other setting..." item of the For box.
bool isOtherSettingChoice(const QVariant& data) {
    // The type is tested first because the other items hold a list of two texts or nothing at all,
    // and neither may pass for this choice.
    return data.typeId() == QMetaType::QString && data.toString() == QLatin1String("other");
}

// Sizes the box for about 12 characters instead of its longest item, so a long "node.param" entry
// can't widen the whole panel.
void fitMapFormBox(QComboBox* box) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
}

} // namespace

// Leaves the For and Setting boxes empty; refreshSettings fills them, and can do so again whenever
// the graph changes.
QWidget* MapsPanel::buildNewMapGroup(QWidget* parent) {
    auto* group = new QGroupBox(tr("New map"), parent);
    group->setObjectName(QStringLiteral("newMapGroup"));
    newMapForm = new QFormLayout(group);

    forBox = new QComboBox(group);
    forBox->setObjectName(QStringLiteral("newMapFor"));
    fitMapFormBox(forBox);
    forBox->setToolTip(
        tr("A map for a setting is made white (the setting as it is), linked to it and painted at "
           "once, one undo step: strokes paint toward the value, Ctrl toward 0 (on Density: no "
           "hair). When the setting reads a map already, that map is picked instead."));
    newMapForm->addRow(tr("For"), forBox);

    settingBox = new QComboBox(group);
    settingBox->setObjectName(QStringLiteral("newMapOther"));
    fitMapFormBox(settingBox);
    settingBox->setToolTip(tr("Every mappable param of the graph"));
    newMapForm->addRow(tr("Setting"), settingBox);

    nameEdit = new QLineEdit(group);
    nameEdit->setObjectName(QStringLiteral("newMapName"));
    nameEdit->setPlaceholderText(tr("density, mask, tint..."));
    nameEdit->setToolTip(
        tr("A map's name: letters, digits and _, not starting with a digit (as Maya names them)"));
    newMapForm->addRow(tr("Name"), nameEdit);

    kindBox = new QComboBox(group);
    kindBox->setObjectName(QStringLiteral("newMapKind"));
    // The item data is the kind word that goes to the document and that the methods below compare
    // with, so it stays untranslated while the label may change with the language.
    kindBox->addItem(tr("Vertex map (per scalp vertex)"), QStringLiteral("vertices"));
    kindBox->addItem(tr("Texture map (an image at the UVs)"), QStringLiteral("texture"));
    kindBox->addItem(tr("Guide layer (per guide)"), QStringLiteral("guides"));
    fitMapFormBox(kindBox);
    kindBox->setToolTip(tr("Where the map lives: the scalp's vertices (saved with the groom), an "
                           "image file beside the groom (the finest detail; the scalp needs UVs), "
                           "or the guides (children inherit)"));
    newMapForm->addRow(tr("Kind"), kindBox);

    colorBox = new QCheckBox(tr("color (r g b a)"), group);
    colorBox->setObjectName(QStringLiteral("newMapColor"));
    colorBox->setToolTip(
        tr("A color map: painted hair color, or up to four masks packed in its channels"));
    newMapForm->addRow(QString(), colorBox);

    fillSlider = new ValueSlider(group);
    fillSlider->setObjectName(QStringLiteral("newMapFill"));
    fillSlider->setStacked(true);
    fillSlider->setCaption(tr("Fill"));
    fillSlider->setRange(0.0, 1.0);
    fillSlider->setLimits(0.0, 1.0);
    fillSlider->setDecimals(3);
    fillSlider->setValue(1.0);
    fillSlider->setFill(theme::yellow());
    fillSlider->setToolTip(tr("What the map starts filled with"));
    newMapForm->addRow(fillSlider);

    resolutionBox = new QSpinBox(group);
    resolutionBox->setObjectName(QStringLiteral("newMapResolution"));
    resolutionBox->setRange(16, 8192);
    resolutionBox->setSingleStep(256);
    resolutionBox->setValue(1024);
    // Matches the first kind in the box, vertices; applyKindRule turns it on for a texture.
    resolutionBox->setEnabled(false);
    resolutionBox->setToolTip(tr("A texture map's image size (square)"));
    newMapForm->addRow(tr("Resolution"), resolutionBox);

    RoundButton* createButton = panelButton(group, tr("Create"), theme::accent(theme::yellow()),
                                            theme::accentText(theme::ink()));
    createButton->setObjectName(QStringLiteral("createMap"));
    newMapForm->addRow(QString(), createButton);

    // Connected once all widgets exist: the first item added to kindBox changes its index, and
    // applyKindRule would then have run before resolutionBox was made.
    connect(forBox, &QComboBox::currentIndexChanged, this, &MapsPanel::syncNewMapForm);
    connect(kindBox, &QComboBox::currentIndexChanged, this, &MapsPanel::applyKindRule);
    connect(createButton, &RoundButton::clicked, this, [this] { report(createNewMap()); });
    return group;
}

// Rebuilds both lists and finds the earlier choices again by their data, not by position, because
// nodes may have come or gone in between.
void MapsPanel::refreshSettings() {
    const QVariant forData = forBox->currentData();
    const QVariant settingData = settingBox->currentData();
    {
        // Silences both boxes while they are emptied and refilled, so syncNewMapForm never sees a
        // half-built list; it is called once after this block instead.
        const QSignalBlocker forBlocker(forBox);
        const QSignalBlocker settingBlocker(settingBox);
        forBox->clear();
        settingBox->clear();
        std::vector<detail::ComboItem> forItems{{tr("Nothing yet (a blank map)"), {}, {}}};
        const std::vector<PaintableMap>& catalogue = paintableMaps();
        // nodes[i] belongs to catalogue[i], so both need the same length. Without a document the
        // list is as many empty names, and each setting is then listed as lacking its node.
        const std::vector<std::string> nodes = document
                                                   ? paintableSettingNodes(document->graphJson)
                                                   : std::vector<std::string>(catalogue.size());
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            const PaintableMap& entry = catalogue[i];
            const QString label = tr("Setting: %1").arg(QString::fromStdString(entry.label));
            // Such an item carries no pair, only the hint about the node to add, so chosenSetting
            // would read it as no setting.
            if (nodes[i].empty())
                forItems.push_back(
                    {label,
                     {},
                     tr("Add a %1 node first").arg(QString::fromStdString(entry.nodeType)),
                     false});
            else
                forItems.push_back({label,
                                    QStringList{QString::fromStdString(nodes[i]),
                                                QString::fromStdString(entry.param)},
                                    QString::fromStdString(entry.help)});
        }

        std::vector<detail::ComboItem> settingItems;
        if (document)
            for (const MappableParam& param : mappableParams(*document)) {
                const QString node = QString::fromStdString(param.node);
                const QString name = QString::fromStdString(param.param);
                settingItems.push_back({node + QLatin1Char('.') + name, QStringList{node, name},
                                        QString::fromStdString(param.description)});
            }
        // Offered just when the second box has something to pick.
        if (!settingItems.empty())
            forItems.push_back({tr("Other setting..."), QStringLiteral("other"), {}});
        detail::appendComboItems(*forBox, forItems);
        detail::appendComboItems(*settingBox, settingItems);

        // The blank item has no data, so an invalid value means index 0. A pair whose node is gone
        // gives -1 from findData and falls back to 0 as well.
        const int forIndex = forData.isValid() ? forBox->findData(forData) : 0;
        forBox->setCurrentIndex(forIndex < 1 ? 0 : forIndex);
        if (settingData.isValid()) {
            const int settingIndex = settingBox->findData(settingData);
            // If the list is now empty, index 0 is out of range and the box simply has no
            // selection.
            settingBox->setCurrentIndex(settingIndex < 1 ? 0 : settingIndex);
        }
    }
    syncNewMapForm();
}

// Returns two empty texts when no setting is chosen, so callers test the first one.
std::pair<std::string, std::string> MapsPanel::chosenSetting() const {
    QVariant data = forBox->currentData();
    if (isOtherSettingChoice(data))
        data = settingBox->currentData();
    // The blank item, and an empty Setting box behind "Other setting...", both give an empty list
    // here and fail the size test.
    const QStringList pair = data.toStringList();
    if (pair.size() != 2)
        return {};
    return {pair[0].toStdString(), pair[1].toStdString()};
}

// A chosen setting takes over the name and the fill, so those fields are disabled: createNewMap
// then passes on just the node, the param and the kind.
void MapsPanel::syncNewMapForm() {
    newMapForm->setRowVisible(settingBox, isOtherSettingChoice(forBox->currentData()));
    const bool setting = !chosenSetting().first.empty();
    // Read before the kind is switched below, which runs applyKindRule through the box's signal.
    const bool guides = kindBox->currentData().toString() == QLatin1String("guides");
    nameEdit->setEnabled(!setting);
    colorBox->setEnabled(!setting && !guides);
    if (setting) {
        colorBox->setChecked(false);
        // A setting's map lives on the scalp.
        if (guides)
            kindBox->setCurrentIndex(kindBox->findData(QStringLiteral("vertices")));
    }
    fillSlider->setEnabled(!setting);
}

// Only a texture has an image size to choose; the number stays in the disabled box and is there
// again when the user returns to that kind.
void MapsPanel::applyKindRule() {
    const QString kind = kindBox->currentData().toString();
    resolutionBox->setEnabled(kind == QLatin1String("texture"));
    colorBox->setEnabled(kind != QLatin1String("guides"));
}

// For a setting, the empty result means the request was sent, not that a map was made: the signal
// brings no outcome back to this method.
std::string MapsPanel::createNewMap() {
    if (!document)
        return "no groom open";
    const std::string kind = kindBox->currentData().toString().toStdString();
    const auto [node, param] = chosenSetting();
    if (!node.empty()) {
        emit paintParamRequested(node, param, kind);
        return {};
    }
    const std::string name = nameEdit->text().trimmed().toStdString();
    const float fill = float(fillSlider->value());
    // The color tick is ignored for guides because applyKindRule disables the box without
    // unticking it. The fill also serves as a gray color with full alpha: 0.5 gives (0.5, 0.5,
    // 0.5, 1).
    const std::string failure =
        document->createMap(name, kind, colorBox->isChecked() && kind != "guides", fill,
                            resolutionBox->value(), {fill, fill, fill, 1.0f});
    if (!failure.empty())
        return failure;
    // Reached only after the document accepted the map. The panel is refreshed before the new name
    // is selected, and edited() comes last, when both are done.
    nameEdit->clear();
    refresh();
    selectMap(name);
    emit edited();
    return {};
}

// The old name is also held by the paint target and the brush. Both are moved to the new one after
// the document has renamed the map, and neither is touched if it refuses.
std::string MapsPanel::renameSelected(const QString& newName) {
    if (!document)
        return "no groom open";
    const std::string oldName = selectedMap();
    if (oldName.empty())
        return "pick a map to rename";
    const std::string name = newName.toStdString();
    if (std::string failure = document->renameMap(oldName, name); !failure.empty())
        return failure;
    // Keeps the channel, so the target differs in name alone.
    if (document->paintMap == oldName)
        document->setPaintTarget(name, document->paintChannel);
    if (brushSession) {
        BrushToolSettings& settings = brushSession->tool.settings;
        // A brush set to another map is left as it is; one still holding the old name would aim at
        // a map that no longer goes by it.
        if (settings.brush.attribute == oldName) {
            settings.brush.attribute = name;
            // The rename copied the image under the new name: paint that one.
            if (settings.paintKind == "texture")
                settings.texturePath = document->textureMapPath(name);
        }
    }
    renameEdit->clear();
    refresh();
    selectMap(name);
    emit edited();
    return {};
}

std::string MapsPanel::removeSelected() {
    if (!document)
        return "no groom open";
    const std::string name = selectedMap();
    if (name.empty())
        return "pick a map to remove";
    if (std::string failure = document->removeMap(name); !failure.empty())
        return failure;
    // The paint target must not keep the name of a removed map. Removing some other map leaves the
    // target alone and sends no displayChanged().
    if (document->paintMap == name) {
        document->setPaintTarget(std::string(), "rgb");
        emit displayChanged();
    }
    refresh();
    emit edited();
    return {};
}

} // namespace velloran::app
