/*
 * Builds the export panel's controls, shows the sections that apply to the chosen format, and
 * packs the control values into an ExportOptions. The constructor runs the build methods, which
 * store their widgets in members and return a group for the layout, and ends with setFormat, which
 * needs those widgets to exist. The shared state is target, an index into exportTargets() that
 * also numbers the format buttons. A format click goes through setFormat, which moves the output
 * path to the new format and then calls refreshSections to derive visibility, greying and checked
 * buttons from target. options() reads the controls afresh at each call.
 */
#include "app/panels/ExportPanel.h"

#include "app/document/ExportOptions.h"
#include "app/panels/detail/colorStyle.h"
#include "app/panels/exportOutputPath.h"
#include "app/panels/exportTargets.h"
#include "app/ui/FitScrollArea.h"
#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/panelTitleRow.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "cards/builtinCardMapPresets.h"
#include "images/imageFormats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

// Positions in exportTargets(), compared with target in refreshSections. They have to move with
// that table: if its rows are reordered and these are not, the Unreal or Unity options appear
// under another format.
constexpr int unrealExportTarget = 2;
constexpr int unityExportTarget = 4;

// Number boxes of the export panel: the mono font, no step buttons.
template <typename Box>
Box* exportNumberBox(QWidget* parent, const QString& objectName) {
    // Box has to derive from QAbstractSpinBox, which supplies setButtonSymbols; QSpinBox and
    // QDoubleSpinBox are used here. The parent owns the box, and the caller still has to set its
    // range and place it in a layout.
    auto* box = new Box(parent);
    box->setObjectName(objectName);
    box->setFont(theme::monoFont(12, 500));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

QDoubleSpinBox* exportDecimalBox(QWidget* parent, const QString& objectName, double min, double max,
                                 int decimals, double value) {
    auto* box = exportNumberBox<QDoubleSpinBox>(parent, objectName);
    // Decimals come first because QDoubleSpinBox rounds its range and value to them: at the
    // default two, the scale box's minimum of 0.0001 would become 0. The range comes before the
    // value because the value is clamped to it.
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

// Constructing the grid with owner installs it as owner's layout, so owner must not have one yet.
// The zero margins leave the outer spacing to the layout that holds the group.
QGridLayout* exportGrid(QWidget* owner) {
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    return grid;
}

} // namespace

ExportPanel::ExportPanel(QWidget* parent) : GlassPanel(parent, 24) {
    // Opaque enough that the graph under the panel cannot be read through it.
    setColor(theme::floatingFill());
    // With the 18 pixel margins on both sides, at most 280 pixels are left for a row of controls,
    // so wider rows have to wrap or be split.
    setFixedWidth(316);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    scrollArea = new FitScrollArea(content, this);
    scrollArea->setObjectName(QStringLiteral("exportScroll"));
    outer->addWidget(scrollArea);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);

    layout->addLayout(panelTitleRow(theme::emerald(), tr("Export"), content));

    auto* buttons = new QGridLayout;
    buttons->setSpacing(6);
    const QColor checkedFill = theme::accent(theme::emerald());
    const QColor checkedText = theme::accentText(theme::ink());
    // One number i serves as button position, formatButtons slot and target index. The loop runs
    // to the size of formatButtons, so exportTargets() needs at least that many rows.
    for (int i = 0; i < int(formatButtons.size()); ++i) {
        const ExportTarget& row = exportTargets()[i];
        auto* button = new RoundButton(content);
        button->setObjectName(QStringLiteral("target_") + QLatin1String(row.key));
        button->setCheckable(true);
        button->setText(tr(row.label));
        button->setToolTip(tr(row.description));
        button->setDiameter(32);
        button->setRadius(11);
        button->setPadding(12);
        button->setFontSize(13);
        button->setFontWeight(700);
        button->setFill(theme::washLight(), checkedFill);
        button->setTextColors(theme::textSoft(), checkedText);
        // Connected to clicked rather than toggled, since refreshSections calls setChecked on
        // these buttons and would otherwise set off setFormat again. Clicking the format already
        // chosen still runs setFormat, which checks its button again, so a format stays selected.
        connect(button, &RoundButton::clicked, this, [this, i] { setFormat(i); });
        // Two buttons a row, filled left to right: button 3 goes to row 3 / 2 = 1, column 3 % 2 =
        // 1.
        buttons->addWidget(button, i / 2, i % 2);
        formatButtons[i] = button;
    }
    layout->addLayout(buttons);

    description = new QLabel(content);
    description->setObjectName(QStringLiteral("description"));
    description->setWordWrap(true);
    description->setFont(theme::uiFont(12, 500));
    description->setStyleSheet(detail::colorStyle(theme::textDim()));
    layout->addWidget(description);

    layout->addWidget(buildFrameRange(content));

    densitySlider = new ValueSlider(content);
    densitySlider->setObjectName(QStringLiteral("density"));
    densitySlider->setStacked(true);
    densitySlider->setCaption(tr("Density"));
    densitySlider->setRange(0.01, 1);
    densitySlider->setLimits(0.01, 1);
    densitySlider->setValue(1);
    densitySlider->setFill(theme::yellow());
    // Rounds for display alone: 0.374 reads as 37%, while options() takes the slider's value
    // without this rounding. The lower limit of 0.01 reads as 1%, so the density can't be set to
    // nothing.
    densitySlider->setFormatter(
        [](double value) { return QString::number(std::lround(value * 100)) + QLatin1Char('%'); });
    densitySlider->setToolTip(
        tr("The share of the strands written (a lighter groom for a game's lower LOD)"));
    layout->addWidget(densitySlider);

    layout->addWidget(buildEngineGroup(content));
    layout->addWidget(buildUnrealGroup(content));
    layout->addWidget(buildUnityGroup(content));
    layout->addWidget(buildCardsGroup(content));
    layout->addWidget(buildMapsGroup(content));
    buildRunControls(content, layout);

    // Needs at least one built-in preset, because front() on an empty container is undefined. The
    // first preset's name is the one handed on as the starting choice.
    reloadPresets(QString::fromStdString(builtinCardMapPresets().front().name));
    // Comes last because setFormat and refreshSections use the output line, the .glb box and the
    // section widgets without null checks.
    setFormat(0);
}

ExportPanel::~ExportPanel() = default;

// Only creates the label: the parent owns it, and the caller adds it to a layout. Callers that
// later grey a caption have to keep the pointer, as buildFrameRange does in frameCaptions.
QLabel* ExportPanel::makeCaption(const QString& text, QWidget* parent) const {
    auto* label = new QLabel(text, parent);
    label->setFont(theme::uiFont(12, 700));
    label->setStyleSheet(detail::colorStyle(theme::textMuted()));
    return label;
}

QWidget* ExportPanel::buildFrameRange(QWidget* parent) {
    frameRange = new QWidget(parent);
    auto* grid = new QGridLayout(frameRange);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    rangeBox = new QCheckBox(tr("Frame range"), frameRange);
    rangeBox->setObjectName(QStringLiteral("frameRange"));
    rangeBox->setToolTip(tr("Off: the current frame alone (a static groom); on: every frame of "
                            "the range (a cache)"));
    // Only the greying of the frame boxes depends on this choice, so it calls refreshSections and
    // leaves the output path and the status alone.
    connect(rangeBox, &QCheckBox::toggled, this, [this] { refreshSections(); });
    grid->addWidget(rangeBox, 0, 0, 1, 4);

    firstFrameBox = exportNumberBox<QSpinBox>(frameRange, QStringLiteral("firstFrame"));
    // Negative frames are allowed, and the two boxes don't limit each other: a first frame above
    // the last can be entered, and options() settles it when the values are read.
    firstFrameBox->setRange(-100000, 1000000);
    firstFrameBox->setToolTip(tr("The first frame"));
    lastFrameBox = exportNumberBox<QSpinBox>(frameRange, QStringLiteral("lastFrame"));
    lastFrameBox->setRange(-100000, 1000000);
    lastFrameBox->setToolTip(tr("The last frame"));
    // The minimum above zero matters: a step of 0 would keep a walk from the first to the last
    // frame from advancing.
    stepBox = exportDecimalBox(frameRange, QStringLiteral("frameStep"), 0.01, 1000, 2, 1);
    stepBox->setToolTip(tr("Frames between samples (0.5: twice a frame)"));
    // Kept in a member so refreshSections can grey the captions together with the boxes they name.
    frameCaptions = {makeCaption(tr("From"), frameRange), makeCaption(tr("to"), frameRange),
                     makeCaption(tr("Step"), frameRange)};
    grid->addWidget(frameCaptions[0], 1, 0);
    grid->addWidget(firstFrameBox, 1, 1);
    grid->addWidget(frameCaptions[1], 1, 2);
    grid->addWidget(lastFrameBox, 1, 3);
    grid->addWidget(frameCaptions[2], 2, 0);
    grid->addWidget(stepBox, 2, 1);
    return frameRange;
}

// Holds the options Unreal and Unity share, so refreshSections shows it for both targets, beside
// the group of the engine chosen.
QWidget* ExportPanel::buildEngineGroup(QWidget* parent) {
    engineGroup = new QWidget(parent);
    engineGroup->setObjectName(QStringLiteral("engineGroup"));
    auto* grid = exportGrid(engineGroup);
    groomGroupsBox = new QCheckBox(tr("Groom groups"), engineGroup);
    groomGroupsBox->setObjectName(QStringLiteral("groomGroups"));
    groomGroupsBox->setChecked(true);
    groomGroupsBox->setToolTip(tr("Each groom group (the groupId channel) its own object: its own "
                                  "material, LODs and physics in Unreal, a strand group in Unity"));
    grid->addWidget(groomGroupsBox, 0, 0, 1, 2);

    shaftsBox = new QComboBox(engineGroup);
    shaftsBox->setObjectName(QStringLiteral("shafts"));
    // The numbers are item data that options() switches on: 1 gives true, 2 gives false and 0
    // leaves the optional empty. Changing a number here means changing that switch too; the texts
    // can be translated freely.
    shaftsBox->addItem(tr("auto"), 0);
    shaftsBox->addItem(tr("as strands"), 1);
    shaftsBox->addItem(tr("left out"), 2);
    shaftsBox->setToolTip(tr("The feathers' shafts: auto leaves them out when the feathers have a "
                             "rachis mesh (it is their geometry)"));
    grid->addWidget(makeCaption(tr("Shafts"), engineGroup), 1, 0);
    grid->addWidget(shaftsBox, 1, 1);

    barbDensityBox = exportDecimalBox(engineGroup, QStringLiteral("barbDensity"), 0.01, 1, 2, 1);
    barbDensityBox->setSingleStep(0.05);
    barbDensityBox->setToolTip(tr("The share of the feathers' barbs written (the same barbs every "
                                  "frame): a lighter groom"));
    grid->addWidget(makeCaption(tr("Barb density"), engineGroup), 2, 0);
    grid->addWidget(barbDensityBox, 2, 1);

    // Independent of the barb density, so the user balances the two: half the barbs (0.5) at twice
    // the width (2) keep the same total width, 0.5 × 2 = 1.
    barbWidthBox = exportDecimalBox(engineGroup, QStringLiteral("barbWidth"), 0.01, 100, 2, 1);
    barbWidthBox->setToolTip(
        tr("Each barb kept this many times as wide, so the vanes keep their coverage"));
    grid->addWidget(makeCaption(tr("Barb width"), engineGroup), 3, 0);
    grid->addWidget(barbWidthBox, 3, 1);
    return engineGroup;
}

QWidget* ExportPanel::buildUnrealGroup(QWidget* parent) {
    unrealGroup = new QWidget(parent);
    unrealGroup->setObjectName(QStringLiteral("unrealGroup"));
    // Two rows: the three boxes side by side are wider than the panel.
    auto* grid = new QGridLayout(unrealGroup);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    // The third column stays empty and takes the spare width, which keeps the check boxes together
    // at the left.
    grid->setColumnStretch(2, 1);
    const auto check = [&](const QString& objectName, const QString& text, bool on,
                           const QString& tip) {
        auto* box = new QCheckBox(text, unrealGroup);
        box->setObjectName(objectName);
        box->setChecked(on);
        box->setToolTip(tip);
        return box;
    };
    guidesBox = check(QStringLiteral("guides"), tr("Guides"), true,
                      tr("The primary guides as the guides Unreal simulates"));
    featherGuidesBox = check(QStringLiteral("featherGuides"), tr("Feather guides"), false,
                             tr("A feather group's guides are its shafts (with groom groups)"));
    iridescenceBox = check(QStringLiteral("iridescenceAsAo"), tr("Iridescence as AO"), false,
                           tr("FeatherColor's iridescence in groom_ao too, where Unreal's Hair "
                              "Attributes node gives it to a material"));
    grid->addWidget(guidesBox, 0, 0);
    grid->addWidget(featherGuidesBox, 0, 1);
    grid->addWidget(iridescenceBox, 1, 0, 1, 2);
    return unrealGroup;
}

QWidget* ExportPanel::buildUnityGroup(QWidget* parent) {
    unityGroup = new QWidget(parent);
    unityGroup->setObjectName(QStringLiteral("unityGroup"));
    auto* grid = exportGrid(unityGroup);
    scaleBox = exportDecimalBox(unityGroup, QStringLiteral("scale"), 0.0001, 1000, 4, 1);
    scaleBox->setToolTip(tr("Points and widths times this (1 keeps centimeters, what Unity's "
                            "importer expects; 0.01 writes meters)"));
    grid->addWidget(makeCaption(tr("Scale"), unityGroup), 0, 0);
    grid->addWidget(scaleBox, 0, 1);

    pointsBox = exportNumberBox<QSpinBox>(unityGroup, QStringLiteral("pointsPerStrand"));
    // Qt shows the special text at a box's minimum, so 0 has to stay the lower bound for "as they
    // are" to appear. options() passes that 0 on as the value.
    pointsBox->setRange(0, 128);
    pointsBox->setSpecialValueText(tr("as they are"));
    pointsBox->setToolTip(tr("Every strand resampled to this many points (3 to 128), so Unity can "
                             "leave Resample Curves off"));
    grid->addWidget(makeCaption(tr("Points per strand"), unityGroup), 1, 0);
    grid->addWidget(pointsBox, 1, 1);

    barbPointsBox = exportNumberBox<QSpinBox>(unityGroup, QStringLiteral("barbPoints"));
    barbPointsBox->setRange(0, 128);
    // Shown at the minimum, 0, as for the points per strand; options() hands the 0 on without
    // replacing it by the other box's value.
    barbPointsBox->setSpecialValueText(tr("as the rest"));
    barbPointsBox->setToolTip(
        tr("The feather groups' strands resampled to this many points (with groom groups)"));
    grid->addWidget(makeCaption(tr("Barb points"), unityGroup), 2, 0);
    grid->addWidget(barbPointsBox, 2, 1);
    return unityGroup;
}

QWidget* ExportPanel::buildCardsGroup(QWidget* parent) {
    cardsGroup = new QWidget(parent);
    cardsGroup->setObjectName(QStringLiteral("cardsGroup"));
    auto* column = new QVBoxLayout(cardsGroup);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    cardsResolutionBox = new QComboBox(cardsGroup);
    cardsResolutionBox->setObjectName(QStringLiteral("cardsResolution"));
    // 0 stands for the node's own resolution. As the first item added it becomes the current one,
    // so the panel starts without overriding the node.
    cardsResolutionBox->addItem(tr("the node's"), 0);
    for (int size : {512, 1024, 2048, 4096})
        cardsResolutionBox->addItem(QString::number(size), size);
    binaryGlbBox = new QCheckBox(tr("Binary .glb"), cardsGroup);
    binaryGlbBox->setObjectName(QStringLiteral("binaryGlb"));
    // Checked before toggled is connected: otherwise this call would run setFormat during
    // construction, and refreshSections would reach for the maps group, which is built after this
    // one.
    binaryGlbBox->setChecked(true);
    binaryGlbBox->setToolTip(tr("One .glb with the buffer and images inside; off, a .gltf with its "
                                ".bin and PNGs beside it"));
    // The output file takes the new extension.
    connect(binaryGlbBox, &QCheckBox::toggled, this, [this] { setFormat(target); });
    row->addWidget(makeCaption(tr("Resolution"), cardsGroup));
    row->addWidget(cardsResolutionBox, 1);
    row->addWidget(binaryGlbBox);
    column->addLayout(row);

    occlusionSlider = new ValueSlider(cardsGroup);
    occlusionSlider->setObjectName(QStringLiteral("occlusion"));
    occlusionSlider->setStacked(true);
    occlusionSlider->setCaption(tr("Occlusion"));
    occlusionSlider->setRange(0, 1);
    occlusionSlider->setLimits(0, 1);
    occlusionSlider->setValue(1);
    occlusionSlider->setFill(theme::purple());
    occlusionSlider->setFormatter([](double value) { return QString::number(value, 'f', 2); });
    column->addWidget(occlusionSlider);
    return cardsGroup;
}

QWidget* ExportPanel::buildMapsGroup(QWidget* parent) {
    mapsGroup = new QWidget(parent);
    mapsGroup->setObjectName(QStringLiteral("mapsGroup"));
    auto* column = new QVBoxLayout(mapsGroup);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildPresetRow(mapsGroup));
    presetDescription = new QLabel(mapsGroup);
    presetDescription->setObjectName(QStringLiteral("presetDescription"));
    presetDescription->setWordWrap(true);
    presetDescription->setFont(theme::uiFont(11, 500));
    presetDescription->setStyleSheet(detail::colorStyle(theme::textDim()));
    column->addWidget(presetDescription);

    auto* sizes = new QWidget(mapsGroup);
    auto* grid = exportGrid(sizes);
    grid->setColumnStretch(1, 1);
    mapResolutionBox = new QComboBox(sizes);
    mapResolutionBox->setObjectName(QStringLiteral("mapResolution"));
    mapResolutionBox->addItem(tr("the node's"), 0);
    for (int size : {512, 1024, 2048, 4096, 8192})
        mapResolutionBox->addItem(QString::number(size), size);
    // Looks the entry up by its data, so sizes can be added to the list without shifting the
    // default. Here findData(2048) gives index 3, after "the node's", 512 and 1024.
    mapResolutionBox->setCurrentIndex(mapResolutionBox->findData(2048));
    mapResolutionBox->setToolTip(tr("Texels square (the atlas is square), up to 8192"));
    mapFormatBox = new QComboBox(sizes);
    mapFormatBox->setObjectName(QStringLiteral("mapFormat"));
    // The data is the key that fillBitDepths and options() read; the visible text is translated
    // and must not be used in its place.
    mapFormatBox->addItem(tr("TGA"), QStringLiteral("tga"));
    mapFormatBox->addItem(tr("PNG"), QStringLiteral("png"));
    mapFormatBox->addItem(tr("TIFF"), QStringLiteral("tiff"));
    mapFormatBox->addItem(tr("EXR"), QStringLiteral("exr"));
    bitDepthBox = new QComboBox(sizes);
    bitDepthBox->setObjectName(QStringLiteral("mapBitDepth"));
    bitDepthBox->setToolTip(
        tr("Bits a channel: 8 or 16 (PNG, TIFF), 16 (half) or 32 (float) for EXR"));
    // Connected after the formats are added, since the first addItem already changes the current
    // index, at a time when bitDepthBox did not exist. The current depth is read before
    // fillBitDepths clears the list, so it can be selected again.
    connect(mapFormatBox, &QComboBox::currentIndexChanged, this,
            [this] { fillBitDepths(bitDepthBox->currentData().toInt()); });
    paddingBox = new QSpinBox(sizes);
    paddingBox->setObjectName(QStringLiteral("mapPadding"));
    paddingBox->setFont(theme::monoFont(12, 500));
    // -1 stands for Auto and is the minimum so that the special text shows there, without the
    // suffix. That leaves 0 as a real choice of no padding, distinct from Auto.
    paddingBox->setRange(-1, 256);
    paddingBox->setValue(-1);
    paddingBox->setSpecialValueText(tr("Auto"));
    paddingBox->setSuffix(tr(" px"));
    paddingBox->setToolTip(tr("Texels the colors spread past the strands so mip maps don't bleed "
                              "in black; Auto: 8 at 2K and below, scaled above"));
    supersampleBox = new QComboBox(sizes);
    supersampleBox->setObjectName(QStringLiteral("mapSupersample"));
    // The data is the factor itself, not the index: 4x sits at index 2 but yields 4 in options().
    supersampleBox->addItem(tr("1x (off)"), 1);
    supersampleBox->addItem(tr("2x"), 2);
    supersampleBox->addItem(tr("4x"), 4);
    supersampleBox->setToolTip(tr("Anti-aliasing: baked 2 or 4 times bigger, then brought down "
                                  "(slower; never bigger than 8192)"));
    const std::array<std::pair<QString, QWidget*>, 5> rows{{
        {tr("Resolution"), mapResolutionBox},
        {tr("Format"), mapFormatBox},
        {tr("Bit depth"), bitDepthBox},
        {tr("Padding"), paddingBox},
        {tr("Supersampling"), supersampleBox},
    }};
    for (int i = 0; i < int(rows.size()); ++i) {
        grid->addWidget(makeCaption(rows[i].first, sizes), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    column->addWidget(sizes);
    // Needed once by hand, because the format box was filled before its signal was connected and
    // the depth list is still empty.
    fillBitDepths(8);

    advancedBox = new QCheckBox(tr("Advanced: the packing"), mapsGroup);
    advancedBox->setObjectName(QStringLiteral("advancedPacking"));
    advancedBox->setToolTip(tr("Each file's R, G, B and A: a map's channel, 0 or 1, inverted or "
                               "not"));
    // Showing or hiding the packing changes the height of the contents, so the panel is fitted
    // again afterwards. The handler uses packingArea, which is built further down; that works
    // because the box isn't toggled in between.
    connect(advancedBox, &QCheckBox::toggled, this, [this](bool on) {
        packingArea->setVisible(on);
        fitToContents();
    });
    column->addWidget(advancedBox);
    column->addWidget(buildPackingArea(mapsGroup));
    // Matches the check box, which starts unchecked and so sends no toggled signal that would hide
    // the area.
    packingArea->hide();
    return mapsGroup;
}

// Switches the format, or refreshes it when index is the current one, as the .glb check box does
// to get the extension changed. An index outside exportTargets() is ignored and leaves everything
// as it was.
void ExportPanel::setFormat(int index) {
    if (index < 0 || index >= int(exportTargets().size()))
        return;
    // Saved before target is overwritten, since rewriteExportPath takes both the old and the new
    // format.
    const int previous = target;
    target = index;
    // A status belongs to the format it was reported under, so it goes on a real change of format
    // but survives a mere switch between .glb and .gltf.
    if (target != previous)
        clearStatus();
    setOutputPath(
        rewriteExportPath(outputLine->text(), previous, target, binaryGlbBox->isChecked()));
    outputLine->setPlaceholderText(target == mapsExportTarget ? tr("Output folder/name")
                                                              : tr("Output file"));
    refreshSections();
}

// Derives what is shown, greyed and checked from target and rangeBox without changing the user's
// values, so it can be called again at any time. Values in a hidden section are kept and come back
// with it.
void ExportPanel::refreshSections() {
    for (int i = 0; i < int(formatButtons.size()); ++i)
        formatButtons[i]->setChecked(i == target);
    // Indexes without a check, relying on setFormat to let only valid indices into target.
    description->setText(tr(exportTargets()[target].description));
    // The cards and maps bake one frame: no frame range to show, greyed or not.
    const bool frames = target != cardsExportTarget && target != mapsExportTarget;
    frameRange->setVisible(frames);
    // isEnabled() is also false while a parent widget is disabled, so the frame boxes are usable
    // only if the range check box is itself usable and ticked.
    const bool range = frames && rangeBox->isChecked() && rangeBox->isEnabled();
    // The casts give the braced list one element type; pointers to different box classes would not
    // compile in this loop.
    for (QWidget* widget : {static_cast<QWidget*>(firstFrameBox),
                            static_cast<QWidget*>(lastFrameBox), static_cast<QWidget*>(stepBox)})
        widget->setEnabled(range);
    for (QLabel* caption : frameCaptions)
        caption->setEnabled(range);
    densitySlider->setVisible(frames);
    engineGroup->setVisible(target == unrealExportTarget || target == unityExportTarget);
    unrealGroup->setVisible(target == unrealExportTarget);
    unityGroup->setVisible(target == unityExportTarget);
    cardsGroup->setVisible(target == cardsExportTarget);
    mapsGroup->setVisible(target == mapsExportTarget);
    // Has to follow the visibility changes, so that the panel is fitted to the sections now shown.
    fitToContents();
}

void ExportPanel::fitToContents() { scrollArea->fitPanel(*this); }

// Reads the controls of each section, hidden ones included, so the result also carries settings
// that belong to other formats; nothing is filtered by target here.
ExportOptions ExportPanel::options() const {
    ExportOptions options;
    // A tick in a disabled box doesn't count: the export then takes the current frame, as if the
    // range were off.
    if (rangeBox->isChecked() && rangeBox->isEnabled()) {
        options.frameStart = firstFrameBox->value();
        // Keeps the end from falling before the start: first 20 and last 10 give 20 to 20, a
        // single frame, rather than a backward range.
        options.frameEnd = std::max(firstFrameBox->value(), lastFrameBox->value());
        options.frameStep = stepBox->value();
    } else {
        // Equal start and end make a single-frame export; the step is still set to a valid 1.0,
        // whatever the greyed step box holds.
        options.frameStart = currentFrame;
        options.frameEnd = currentFrame;
        options.frameStep = 1.0;
    }
    options.density = float(densitySlider->value());
    options.groomGroups = groomGroupsBox->isChecked();
    options.guides = guidesBox->isChecked();
    switch (shaftsBox->currentData().toInt()) {
    case 1:
        options.shafts = true;
        break;
    case 2:
        options.shafts = false;
        break;
    default:
        // Left empty rather than false, so that "auto" stays distinguishable from "left out".
        options.shafts.reset();
        break;
    }
    options.featherGuides = featherGuidesBox->isChecked();
    options.iridescenceAsAo = iridescenceBox->isChecked();
    options.barbDensity = float(barbDensityBox->value());
    options.barbWidth = float(barbWidthBox->value());
    options.scale = float(scaleBox->value());
    options.barbPoints = barbPointsBox->value();
    options.pointsPerStrand = pointsBox->value();
    options.cardsResolution = cardsResolutionBox->currentData().toInt();
    options.occlusion = float(occlusionSlider->value());
    options.mapPreset = packingPreset();
    options.maps.resolution = mapResolutionBox->currentData().toInt();
    options.maps.formatOverride = mapFormatBox->currentData().toString().toStdString();
    options.maps.bitDepthOverride = bitDepthBox->currentData().toInt();
    options.maps.padding = paddingBox->value();
    options.maps.supersample = supersampleBox->currentData().toInt();
    // Blank input, such as a few spaces, falls back to "{name}_{map}". Other text is passed on
    // trimmed, with its placeholders not yet filled in.
    const QString names = nameTemplateLine->text().trimmed();
    options.maps.nameTemplate = names.isEmpty() ? std::string("{name}_{map}") : names.toStdString();
    return options;
}

// Rebuilds the depth list for the current map format and selects keep again if that format offers
// it. The caller passes keep in because clearing the list loses the selection.
void ExportPanel::fillBitDepths(int keep) {
    // Clearing and filling change the current index several times; blocking hides those passing
    // states from listeners. The earlier state is restored at the end rather than plain false, so
    // a block set by a caller stays in force.
    const bool wasBlocked = bitDepthBox->blockSignals(true);
    bitDepthBox->clear();
    const std::string format = mapFormatBox->currentData().toString().toStdString();
    for (int depth : imageFormatBitDepths(format)) {
        QString text;
        if (depth == 32)
            text = tr("32-bit float");
        else if (depth == 16 && format == "exr")
            text = tr("16-bit half");
        else
            text = tr("%1-bit").arg(depth);
        bitDepthBox->addItem(text, depth);
    }
    // findData returns -1 when the format lacks the depth, and max turns that into the first
    // entry: going from EXR at 32 to PNG, which has no 32, selects PNG's first depth. Without it
    // the box would have no selection and options() would read 0.
    bitDepthBox->setCurrentIndex(std::max(0, bitDepthBox->findData(keep)));
    bitDepthBox->blockSignals(wasBlocked);
}

} // namespace velloran::app
