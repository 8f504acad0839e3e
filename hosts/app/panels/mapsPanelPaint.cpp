/*
 * Builds the Paint group and carries its value, color and channel ticks into the brush session's
 * tool settings. paintSelected aims the tool at the selected map, has pushPaintSettings add the
 * widget values, and then asks for painting by signal. The map box mirrors the panel's selection,
 * and its last item makes a new map from the New map form. The shared updating flag stops pushes
 * and map choices while code, not the user, is setting widgets.
 */
#include "app/panels/MapsPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/detail/colorStyle.h"
#include "app/panels/paintChannelMask.h"
#include "app/panels/panelButton.h"
#include "app/strokes/BrushSession.h"
#include "app/ui/ColorEditor.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace velloran::app {

// Meant to run once per panel: it appends to channelBoxes, so a second call would leave eight
// boxes there. The starting values are set before the connections at the end, so building the
// group pushes nothing to the brush.
QWidget* MapsPanel::buildPaintGroup(QWidget* parent) {
    auto* group = new QGroupBox(tr("Paint"), parent);
    group->setObjectName(QStringLiteral("paintGroup"));
    paintForm = new QFormLayout(group);

    // The "Maps > Paint" the core's messages send the user to picks and makes maps here.
    paintMapBox = new QComboBox(group);
    paintMapBox->setObjectName(QStringLiteral("paintMap"));
    paintMapBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    paintMapBox->setMinimumContentsLength(12);
    paintForm->addRow(tr("Map"), paintMapBox);

    valueSlider = new ValueSlider(group);
    valueSlider->setObjectName(QStringLiteral("paintValue"));
    valueSlider->setStacked(true);
    valueSlider->setCaption(tr("Value"));
    valueSlider->setRange(0.0, 1.0);
    valueSlider->setLimits(0.0, 1.0);
    valueSlider->setDecimals(3);
    valueSlider->setValue(1.0);
    valueSlider->setFill(theme::yellow());
    valueSlider->setToolTip(tr("The value a gray map is painted toward (Ctrl: toward 0, or toward "
                               "1 when the value is 0; on a density map, Ctrl removes hair)"));
    paintForm->addRow(valueSlider);

    colorRow = new QWidget(group);
    colorRow->setObjectName(QStringLiteral("paintColorRow"));
    auto* colorColumn = new QVBoxLayout(colorRow);
    colorColumn->setContentsMargins(0, 0, 0, 0);
    colorColumn->setSpacing(4);
    colorEditor = new ColorEditor(colorRow);
    colorEditor->setObjectName(QStringLiteral("paintColor"));
    colorEditor->setToolTip(tr("The color a color map is painted toward"));
    colorColumn->addWidget(colorEditor);
    auto* channelRow = new QHBoxLayout;
    channelRow->setContentsMargins(0, 0, 0, 0);
    channelRow->setSpacing(8);
    alphaSlider = new ValueSlider(colorRow);
    alphaSlider->setObjectName(QStringLiteral("paintAlpha"));
    // The alpha channel by its name, untranslated like the channel boxes.
    alphaSlider->setCaption(QStringLiteral("a"));
    alphaSlider->setRange(0.0, 1.0);
    alphaSlider->setLimits(0.0, 1.0);
    alphaSlider->setDecimals(2);
    alphaSlider->setValue(1.0);
    alphaSlider->setTrackWidth(60);
    alphaSlider->setValueWidth(34);
    alphaSlider->setFill(theme::yellow());
    alphaSlider->setToolTip(tr("The alpha painted toward"));
    channelRow->addWidget(alphaSlider);
    // The order r, g, b, a is also the order in which pushPaintSettings hands the ticks to
    // paintChannelMask.
    for (const char* channel : {"r", "g", "b", "a"}) {
        auto* box = new QCheckBox(QString::fromLatin1(channel), colorRow);
        box->setObjectName(QStringLiteral("paintChannel_%1").arg(QLatin1String(channel)));
        box->setChecked(true);
        box->setToolTip(tr("Paint this channel (the others keep their values: packed masks)"));
        channelRow->addWidget(box);
        channelBoxes.push_back(box);
    }
    channelRow->addStretch(1);
    colorColumn->addLayout(channelRow);
    paintForm->addRow(tr("Color"), colorRow);

    paintButton = panelButton(group, tr("Paint this map"), theme::accent(theme::yellow()),
                              theme::accentText(theme::ink()));
    paintButton->setObjectName(QStringLiteral("paintThisMap"));
    paintButton->setToolTip(tr("The Paint brush on this map, the viewport in brush mode (B): drag "
                               "to paint, Ctrl the opposite, Shift smooths"));
    paintForm->addRow(QString(), paintButton);

    // The evaluation reads a texture map from its file, so strokes cannot wait for Save.
    paintNote = new QLabel(group);
    paintNote->setObjectName(QStringLiteral("paintWritesImage"));
    paintNote->setWordWrap(true);
    paintNote->setStyleSheet(detail::colorStyle(theme::textMuted()));
    paintForm->addRow(paintNote);

    // Each control leads to the same slot, which sends the whole set of values, so it needn't know
    // which one changed.
    for (QAbstractButton* box : channelBoxes)
        connect(box, &QAbstractButton::toggled, this, &MapsPanel::pushPaintSettings);
    connect(valueSlider, &ValueSlider::valueChanged, this, &MapsPanel::pushPaintSettings);
    connect(alphaSlider, &ValueSlider::valueChanged, this, &MapsPanel::pushPaintSettings);
    connect(colorEditor, &ColorEditor::edited, this, &MapsPanel::pushPaintSettings);
    connect(paintButton, &RoundButton::clicked, this, [this] { paintSelected(); });
    // activated fires for the user's picks alone, so the index set by syncPaintMapChoice doesn't
    // come back here. It also fires when the current item is picked again.
    connect(paintMapBox, &QComboBox::activated, this, &MapsPanel::paintMapChosen);
    return group;
}

void MapsPanel::setPaintValue(double value) { valueSlider->setValue(value); }

// Does nothing without a brush session; paintSelected calls it again, so values set before a
// session existed still reach the brush then.
void MapsPanel::pushPaintSettings() {
    if (!brushSession || updating)
        return;
    BrushToolSettings& settings = brushSession->tool.settings;
    settings.brush.value = float(valueSlider->value());
    const std::array<float, 3> rgb = colorEditor->color();
    // The editor supplies three channels and the slider the fourth: a red with the slider at 0.5
    // becomes (1, 0, 0, 0.5).
    settings.setPaintColor({rgb[0], rgb[1], rgb[2], float(alphaSlider->value())});
    // One entry per box in channel order; with only a unticked it holds true, true, true, false.
    std::vector<bool> ticked;
    for (const QAbstractButton* box : channelBoxes)
        ticked.push_back(box->isChecked());
    settings.paintChannels = paintChannelMask(ticked);
    emit brushChanged();
}

// Returns false if painting can't start: silently without a document or session, with a message
// when no map is selected or the tool is refused.
bool MapsPanel::paintSelected() {
    if (!document || !brushSession)
        return false;
    const std::string name = selectedMap();
    const MapRow* row = document->findMap(name);
    if (!row) {
        emit message(tr("Pick a map to paint"));
        return false;
    }
    const std::string kind = row->kind;
    BrushToolSettings& settings = brushSession->tool.settings;
    try {
        // Comes before the other settings are written because it can throw; on a refusal the
        // brush's map, kind and image path are still the earlier ones.
        settings.setTool("paint");
    } catch (const std::invalid_argument& refused) {
        emit message(QString::fromUtf8(refused.what()));
        return false;
    }
    settings.brush.attribute = name;
    settings.paintKind = kind;
    // Emptied for the other kinds, so the image of a texture map painted earlier doesn't stay
    // behind in the settings.
    settings.texturePath = kind == "texture" ? document->textureMapPath(name) : std::string();
    pushPaintSettings();
    // Sent last, so whoever answers it finds the tool, the map and the values already in place.
    emit paintRequested();
    return true;
}

// A null row counts as no texture and hides the note.
void MapsPanel::syncPaintNote(const MapRow* row) {
    const bool texture = row && row->kind == "texture";
    // isVisibleTo(this) tells whether the note would show if the panel did; isVisible() would be
    // false throughout a hidden panel. The row is switched only on a real change, which spares
    // needless layout work.
    if (paintNote->isVisibleTo(this) != texture) {
        paintForm->setRowVisible(paintNote, texture);
        paintNote->parentWidget()->updateGeometry();
    }
    if (texture)
        paintNote->setText(tr("Painting writes the image %1 at once, at every stroke, undo and "
                              "redo: discarding the groom's changes leaves the image as painted")
                               .arg(QFileInfo(QString::fromStdString(row->image)).fileName()));
}

// Restores the flag's earlier value instead of clearing it, so a caller that had already set
// updating remains guarded.
void MapsPanel::syncPaintMapChoice() {
    const bool was = std::exchange(updating, true);
    const std::string name = selectedMap();
    // -1 leaves the box without a choice, both for no selection and, through findData, for a name
    // it doesn't list.
    paintMapBox->setCurrentIndex(
        name.empty() ? -1 : paintMapBox->findData(QString::fromStdString(name)));
    updating = was;
}

void MapsPanel::paintMapChosen(int index) {
    if (updating)
        return;
    // "New..." is the last item: a map may be named "new" too.
    if (index == paintMapBox->count() - 1) {
        const std::string failure = createNewMap();
        report(failure);
        // Runs after success and failure alike, so the box goes back from "New..." to the map that
        // is really selected.
        syncPaintMapChoice();
        if (!failure.empty())
            nameEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    selectMap(paintMapBox->itemData(index).toString().toStdString());
    // Shows the selection as it came out of selectMap, which the box follows instead of trusting
    // the item clicked.
    syncPaintMapChoice();
}

} // namespace velloran::app
