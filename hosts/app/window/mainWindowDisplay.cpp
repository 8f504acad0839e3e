#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/readoutRuns.h"
#include "app/panels/MapsPanel.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "app/viewport/Viewport.h"
#include "app/window/pointBudgetText.h"
#include "app/window/windowSettingsKeys.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>

#include <algorithm>

namespace velloran::app {

void MainWindow::frameAll() {
    if (!document && surfaces.empty())
        return;
    const SceneBounds bounds = sceneBounds();
    if (!bounds.valid)
        return;
    viewport->frameBounds(bounds);
    viewport->syncBrushView();
}

void MainWindow::setDensity(double density) { densitySlider->setValue(density); }

void MainWindow::setPointBudget(double thousands) { pointBudgetSlider->setValue(thousands); }

SceneBounds MainWindow::sceneBounds() const {
    SceneBounds bounds = document ? document->sceneBounds() : SceneBounds();
    for (const std::shared_ptr<Surface>& surface : surfaces) {
        if (!surface || !surface->mesh)
            continue;
        for (const Vec3f& point : surface->mesh->points()) {
            if (!bounds.valid) {
                bounds = {point, point, true};
                continue;
            }
            bounds.min = {std::min(bounds.min.x, point.x), std::min(bounds.min.y, point.y),
                          std::min(bounds.min.z, point.z)};
            bounds.max = {std::max(bounds.max.x, point.x), std::max(bounds.max.y, point.y),
                          std::max(bounds.max.z, point.z)};
        }
    }
    return bounds;
}

QWidget* MainWindow::buildDisplayPage() {
    auto* page = new QScrollArea;
    page->setObjectName("displayPage");
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);
    form->setContentsMargins(0, 0, 8, 0);
    // The panel is narrower than the widest label beside the scale button: that row wraps.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    page->setWidget(content);

    auto named = [](auto* widget, const char* name, const QString& tip) {
        widget->setObjectName(QLatin1String(name));
        if (!tip.isEmpty())
            widget->setToolTip(tip);
        return widget;
    };
    auto slider = [&](const char* name, const QString& caption, const QString& tip,
                      const QColor& fill) {
        auto* made = named(new ValueSlider(content), name, tip);
        made->setCaption(caption);
        made->setStacked(true);
        made->setFill(fill);
        form->addRow(made);
        return made;
    };
    auto check = [&](const char* name, const QString& label, const QString& tip, bool on) {
        auto* box = named(new QCheckBox(content), name, tip);
        box->setChecked(on);
        form->addRow(label, box);
        return box;
    };
    auto combo = [&](const char* name, const QString& label, const QString& tip, bool fitted) {
        auto* box = named(new QComboBox(content), name, tip);
        if (fitted) {
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(8);
        }
        form->addRow(label, box);
        return box;
    };

    densitySlider =
        slider("densitySlider", tr("Preview density"),
               tr("The preview density: the fraction of the strands evaluated and drawn"),
               theme::purple());
    densitySlider->setLimits(0.001, 1.0);
    densitySlider->setRange(0.001, 1.0);
    densitySlider->setDecimals(3);
    densitySlider->setStep(0.01);
    densitySlider->setValue(1.0);
    pointBudgetSlider =
        slider("pointBudgetSlider", tr("Point budget"), pointBudgetToolTip(), theme::purple());
    pointBudgetSlider->setInteger(true);
    pointBudgetSlider->setLimits(0.0, 1000000.0);
    pointBudgetSlider->setRange(0.0, 2000.0);
    pointBudgetSlider->setStep(50.0);
    pointBudgetSlider->setFormatter(pointBudgetText);
    pointBudgetSlider->setValue(300.0);
    lookdevCheck = check("lookdevCheck", tr("Lookdev"),
                         tr("The strands as shaded ribbons under the look's material and lights "
                            "(off: lines)"),
                         true);
    gpuPreviewCheck = check(
        "gpuPreviewCheck", tr("GPU preview"),
        tr("Slider, seed and profile drags of Noise, Curl, Width, Clump, Length and Interpolate, "
           "and brush dabs, previewed by the GPU (Direct3D 11, OpenGL); the release commits on "
           "the CPU"),
        gpuPreview.enabled());

    colorModeCombo = combo(
        "colorModeCombo", tr("Strand colors"),
        tr("What colors the strands: the look (lit), a color set of the scalp at the root, a "
           "per-strand channel over the range below (a ramp from blue to red), a random color per "
           "strand, the clump each strand belongs to, or how dense the strands are"),
        true);
    const QString modes[] = {tr("Solid / lit"), tr("Color set"), tr("Attribute"),
                             tr("Random"),      tr("Clump"),     tr("Density")};
    for (int mode = 0; mode < 6; ++mode)
        colorModeCombo->addItem(modes[mode], mode);
    colorSourceCombo =
        combo("colorSourceCombo", tr("Source"),
              tr("The color set or the strand channel read (clumpId, melanin, length...)"), true);
    colorSourceCombo->setEditable(true);
    auto* range = named(new QWidget(content), "colorRange",
                        tr("The attribute's values shown from blue (min) to red (max)"));
    auto* rangeLayout = new QHBoxLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    for (QDoubleSpinBox** spin : {&colorMinSpin, &colorMaxSpin}) {
        *spin = new QDoubleSpinBox(range);
        (*spin)->setRange(-1000000.0, 1000000.0);
        (*spin)->setDecimals(3);
        (*spin)->setKeyboardTracking(false);
        (*spin)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        rangeLayout->addWidget(*spin);
    }
    colorMinSpin->setObjectName("colorMinSpin");
    colorMaxSpin->setObjectName("colorMaxSpin");
    colorMinSpin->setValue(display.colorMin);
    colorMaxSpin->setValue(display.colorMax);
    form->addRow(tr("Range"), range);

    guidesCheck = check("guidesCheck", tr("Guides"), {}, display.showGuides);
    tubesCheck = check("tubesCheck", tr("Tubes"),
                       tr("Each guide's tube, the volume its children and Interpolate's Fill "
                          "Tubes fill: its shape and sections along it"),
                       display.showTubes);
    guidePointsCombo =
        combo("guidePointsCombo", tr("Guide points"), tr("The guides' points as dots"), false);
    guidePointsCombo->addItems({tr("No dots"), tr("Roots and tips"), tr("Every point")});
    guidePointsCombo->setCurrentIndex(display.guidePoints);
    guideWidthSlider = slider("guideWidthSlider", tr("Guide width"), {}, theme::emerald());
    guideWidthSlider->setLimits(1.0, 12.0);
    guideWidthSlider->setRange(1.0, 12.0);
    guideWidthSlider->setDecimals(1);
    guideWidthSlider->setStep(0.5);
    guideWidthSlider->setValue(display.guideWidth);

    litLinesCheck = check("litLinesCheck", tr("Lit lines"),
                          tr("The line path's Kajiya-Kay shading (lookdev off)"), display.litLines);
    widthCoverageCheck = check(
        "widthCoverageCheck", tr("Width coverage"),
        tr("The line path's strands a pixel wide, each point covering the share of the pixel its "
           "width covers: tapered tips fade, thin strands read light, dense hair builds up (off: "
           "opaque lines)"),
        display.widthCoverage);
    coverageDensityCheck = check(
        "coverageDensityCheck", tr("Coverage at full density"),
        tr("Width coverage at the render's density: a thinned preview's strands each cover what "
           "the strands they stand for would, so the preview reads as dense as the render"),
        display.coverageAtFullDensity);
    clumpLodCheck = check(
        "clumpLodCheck", tr("Clump LOD"),
        tr("Level of detail for the line path's strands: each clump draws as few of its strands "
           "as cover its pixels, each standing for the rest, and a clump thinner than a pixel as "
           "one line; chosen by the camera's distance (the same while it orbits). Off: every "
           "strand"),
        display.clumpLod);

    scalpCheck = check("scalpCheck", tr("Scalp"), {}, true);
    scalpMapCombo = combo("scalpMapCombo", tr("Map on scalp"),
                          tr("A painted map drawn on the scalp: a vertex map's values, a guide "
                             "layer blended between the guides, a texture at the scalp's vertices"),
                          true);
    scalpMapChannelCombo = combo("scalpMapChannelCombo", tr("Map channel"),
                                 tr("A color map shown in color, or one channel as gray"), false);
    scalpMapChannelCombo->addItems({QStringLiteral("rgb"), QStringLiteral("r"), QStringLiteral("g"),
                                    QStringLiteral("b"), QStringLiteral("a")});
    cardsViewCheck =
        check("cardsViewCheck", tr("Card view"),
              tr("The Cards nodes' cards instead of the strands (when the graph has a Cards node)"),
              false);
    cardsViewCheck->setEnabled(false);

    scaleSourceCombo = combo(
        "scaleSourceCombo", tr("Scale source"),
        tr("What the groom's scale follows (it grows with its scalp like a child object: lengths, "
           "widths, clumps and guide shapes scale with it, densities thin so the strand count "
           "stays). Surface Area: the scalp's surface area (a remodel to another size scales the "
           "groom). Transform Only: the scalp's transform in Maya (here, the scale the groom "
           "opened with: remodels and other scalps leave it). Surface Area survives Freeze "
           "Transformations; Transform Only survives remodelling. Off: sizes in scene units"),
        false);
    scaleSourceCombo->addItem(tr("Surface Area"), 0);
    scaleSourceCombo->addItem(tr("Transform Only"), 1);
    scaleSourceCombo->addItem(tr("Off"), 2);
    auto* scaleRow = new QWidget(content);
    auto* scaleLayout = new QHBoxLayout(scaleRow);
    scaleLayout->setContentsMargins(0, 0, 0, 0);
    groomScaleLabel = named(
        new QLabel(QStringLiteral("1.00x"), scaleRow), "groomScaleLabel",
        tr("What the groom is scaled by with its scalp: 1.00x at the size it was groomed at"));
    auto* scaleReference =
        named(new QPushButton(tr("Set Scale Reference"), scaleRow), "setScaleReference",
              tr("Make the scalp's size now the groom's 1x: the groom keeps "
                 "the sizes its params say at this size"));
    scaleLayout->addWidget(groomScaleLabel, 0);
    scaleLayout->addWidget(scaleReference, 1);
    form->addRow(tr("Groom scale"), scaleRow);

    for (ValueSlider* preview : {densitySlider, pointBudgetSlider})
        connect(preview, &ValueSlider::released, this, [this] { refresh(false); });
    connect(lookdevCheck, &QCheckBox::toggled, this, [this](bool on) { setLookdev(on); });
    // Only the user's click is stored: scripted runs and --no-lookdev leave it as it was.
    connect(lookdevCheck, &QCheckBox::clicked, this, [this](bool on) {
        if (interactive_)
            QSettings().setValue(lookdevSettingsKey, on);
    });
    connect(gpuPreviewCheck, &QCheckBox::toggled, this, [this](bool on) { setGpuPreview(on); });
    for (QComboBox* box : {colorModeCombo, guidePointsCombo, scalpMapCombo, scalpMapChannelCombo})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { applyDisplayControls(); });
    connect(colorSourceCombo, &QComboBox::currentTextChanged, this,
            [this] { applyDisplayControls(); });
    for (QDoubleSpinBox* spin : {colorMinSpin, colorMaxSpin})
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { applyDisplayControls(); });
    connect(guideWidthSlider, &ValueSlider::valueChanged, this, [this] { applyDisplayControls(); });
    connect(cardsViewCheck, &QCheckBox::toggled, this, [this] { applyDisplayControls(); });
    auto redrawOn = [this](QCheckBox* box, bool DisplaySettings::*field, bool repaint) {
        connect(box, &QCheckBox::toggled, this, [this, field, repaint](bool on) {
            display.*field = on;
            refreshDisplay();
            if (repaint)
                viewport->update();
        });
    };
    redrawOn(guidesCheck, &DisplaySettings::showGuides, false);
    redrawOn(tubesCheck, &DisplaySettings::showTubes, false);
    redrawOn(litLinesCheck, &DisplaySettings::litLines, false);
    redrawOn(widthCoverageCheck, &DisplaySettings::widthCoverage, true);
    redrawOn(coverageDensityCheck, &DisplaySettings::coverageAtFullDensity, true);
    redrawOn(clumpLodCheck, &DisplaySettings::clumpLod, true);
    connect(scalpCheck, &QCheckBox::toggled, this, [this](bool on) {
        viewport->renderer().setShowScalp(on);
        viewport->renderer().lookdev().resetAccumulation();
        viewport->update();
    });
    connect(scaleSourceCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!document)
            return;
        document->setScaleMode(ScaleMode(scaleSourceCombo->currentData().toInt()));
        refreshScalpMaps();
        refresh(false);
    });
    connect(scaleReference, &QPushButton::clicked, this, [this] {
        if (!document)
            return;
        document->setScaleReference();
        refreshScalpMaps();
        refresh(false);
    });
    return page;
}

void MainWindow::applyDisplayControls() {
    const int32_t previousMode = display.colorMode;
    display.colorMode = colorModeCombo->currentData().toInt();
    display.colorSource = colorSourceCombo->currentText().trimmed().toStdString();
    display.colorMin = float(colorMinSpin->value());
    display.colorMax = float(colorMaxSpin->value());
    display.guidePoints = guidePointsCombo->currentIndex();
    display.guideWidth = float(guideWidthSlider->value());
    const bool previousCards = display.cardView;
    display.cardView = cardsViewCheck->isChecked() && cardsViewCheck->isEnabled();
    display.showCards = display.cardView;
    if (document)
        document->setPaintTarget(scalpMapCombo->currentData().toString().toStdString(),
                                 scalpMapChannelCombo->currentText().toStdString());
    // Look-dev shading draws only the lit strand colours.
    viewport->renderer().setLookdev(lookdevOn && display.colorMode == 0);
    if (display.colorMode != previousMode)
        refreshScalpMaps();
    if (mapsPanel)
        mapsPanel->refresh();
    if (display.cardView == previousCards)
        refreshDisplay();
    else
        refresh(false);
}

void MainWindow::refreshScalpMaps() {
    const QSignalBlocker sourceBlocked(colorSourceCombo);
    const QSignalBlocker mapBlocked(scalpMapCombo);
    const QSignalBlocker cardsBlocked(cardsViewCheck);
    const QString typed = colorSourceCombo->currentText();
    colorSourceCombo->clear();
    const std::vector<MapRow> maps = document ? document->maps() : std::vector<MapRow>();
    if (document) {
        QStringList sources;
        if (display.colorMode == 1) {
            for (const MapRow& map : maps)
                if (map.kind == "vertices")
                    sources << QString::fromStdString(map.name);
            for (const std::string& name : document->colorSetNames())
                sources << QString::fromStdString(name);
        } else {
            for (const std::string& name : document->strandChannels())
                sources << QString::fromStdString(name);
        }
        colorSourceCombo->addItems(sources);
    }
    colorSourceCombo->setEditText(typed.isEmpty() ? QString::fromStdString(display.colorSource)
                                                  : typed);

    scalpMapCombo->clear();
    scalpMapCombo->addItem(tr("(none)"), QString());
    for (const MapRow& map : maps)
        scalpMapCombo->addItem(QString::fromStdString(map.name), QString::fromStdString(map.name));
    const int target =
        document ? scalpMapCombo->findData(QString::fromStdString(document->paintMap), Qt::UserRole,
                                           Qt::MatchExactly | Qt::MatchCaseSensitive)
                 : -1;
    scalpMapCombo->setCurrentIndex(std::max(target, 0));
    // Unblocked: a changed channel applies the controls.
    if (document)
        scalpMapChannelCombo->setCurrentText(QString::fromStdString(document->paintChannel));

    const bool cards = document && document->session().hasCardsNode();
    cardsViewCheck->setEnabled(cards);
    if (!cards)
        cardsViewCheck->setChecked(false);

    const QSignalBlocker scaleBlocked(scaleSourceCombo);
    const int mode = document ? int(document->session().groom().scaleSource) : 0;
    scaleSourceCombo->setCurrentIndex(std::max(scaleSourceCombo->findData(mode), 0));
    groomScaleLabel->setText(
        QString::number(document ? document->session().scaleFactor() : 1.0, 'f', 2) +
        QLatin1Char('x'));
}

} // namespace velloran::app
