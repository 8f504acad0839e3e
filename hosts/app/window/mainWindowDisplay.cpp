#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lookdev/Surface.h"
#include "app/panels/MapsPanel.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/windowSettingsKeys.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>

#include <algorithm>

namespace velloran::app {

void MainWindow::frameAll() {
    if (!document() && shown_.surfaces.empty())
        return;
    const SceneBounds bounds = sceneBounds();
    if (!bounds.valid)
        return;
    viewport_->frameBounds(bounds);
    viewport_->syncBrushView();
}

SceneBounds MainWindow::sceneBounds() const {
    SceneBounds bounds = document() ? document()->sceneBounds() : SceneBounds();
    for (const std::shared_ptr<Surface>& surface : shown_.surfaces) {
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

void MainWindow::storeLookdevChoice(bool on) {
    // Only the user's click or command is stored: scripted runs and --no-lookdev leave it as it
    // was.
    if (interactive_)
        QSettings().setValue(lookdevSettingsKey, on);
}

QWidget* MainWindow::buildDisplayPage() {
    displayPage_ = new DisplayPage(shown_.display, gpuPreview_.enabled());
    DisplayPage* page = displayPage_;
    for (ValueSlider* preview : {page->densitySlider(), page->pointBudgetSlider()})
        connect(preview, &ValueSlider::released, this, [this] { refresh(false); });
    connect(page->lookdevCheck(), &QCheckBox::toggled, this, [this](bool on) { setLookdev(on); });
    connect(page->lookdevCheck(), &QCheckBox::clicked, this,
            [this](bool on) { storeLookdevChoice(on); });
    connect(page->gpuPreviewCheck(), &QCheckBox::toggled, this,
            [this](bool on) { showGpuPreview(on); });
    connect(page->gpuPreviewCheck(), &QCheckBox::clicked, this, [this](bool on) {
        gpuPreviewChosen_ = true;
        if (interactive_)
            QSettings().setValue(gpuPreviewSettingsKey, on);
    });
    for (QComboBox* box : {page->colorModeCombo(), page->guidePointsCombo(), page->scalpMapCombo(),
                           page->scalpMapChannelCombo()})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { applyDisplayControls(); });
    connect(page->colorSourceCombo(), &QComboBox::currentTextChanged, this,
            [this] { applyDisplayControls(); });
    for (QDoubleSpinBox* spin : {page->colorMinSpin(), page->colorMaxSpin()})
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { applyDisplayControls(); });
    connect(page->guideWidthSlider(), &ValueSlider::valueChanged, this,
            [this] { applyDisplayControls(); });
    connect(page->cardsViewCheck(), &QCheckBox::toggled, this, [this] { applyDisplayControls(); });
    auto redrawOn = [this](QCheckBox* box, bool DisplaySettings::*field, bool repaint) {
        connect(box, &QCheckBox::toggled, this, [this, field, repaint](bool on) {
            shown_.display.*field = on;
            refreshDisplay();
            if (repaint)
                viewport_->update();
        });
    };
    redrawOn(page->guidesCheck(), &DisplaySettings::showGuides, false);
    redrawOn(page->tubesCheck(), &DisplaySettings::showTubes, false);
    redrawOn(page->litLinesCheck(), &DisplaySettings::litLines, false);
    redrawOn(page->widthCoverageCheck(), &DisplaySettings::widthCoverage, true);
    redrawOn(page->coverageDensityCheck(), &DisplaySettings::coverageAtFullDensity, true);
    redrawOn(page->clumpLodCheck(), &DisplaySettings::clumpLod, true);
    connect(page->scalpCheck(), &QCheckBox::toggled, this, [this](bool on) {
        viewport_->renderer().setShowScalp(on);
        viewport_->renderer().lookdev().resetAccumulation();
        viewport_->update();
    });
    connect(page->scaleSourceCombo(), &QComboBox::currentIndexChanged, this, [this] {
        if (!document())
            return;
        document()->setScaleMode(
            ScaleMode(displayPage_->scaleSourceCombo()->currentData().toInt()));
        refreshScalpMaps();
        refresh(false);
    });
    connect(page->scaleReference(), &QPushButton::clicked, this, [this] {
        if (!document())
            return;
        document()->setScaleReference();
        refreshScalpMaps();
        refresh(false);
    });
    return page;
}

void MainWindow::applyDisplayControls() {
    const int32_t previousMode = shown_.display.colorMode;
    shown_.display.colorMode = displayPage_->colorModeCombo()->currentData().toInt();
    shown_.display.colorSource =
        displayPage_->colorSourceCombo()->currentText().trimmed().toStdString();
    shown_.display.colorMin = float(displayPage_->colorMinSpin()->value());
    shown_.display.colorMax = float(displayPage_->colorMaxSpin()->value());
    shown_.display.guidePoints = displayPage_->guidePointsCombo()->currentIndex();
    shown_.display.guideWidth = float(displayPage_->guideWidthSlider()->value());
    const bool previousCards = shown_.display.cardView;
    shown_.display.cardView =
        displayPage_->cardsViewCheck()->isChecked() && displayPage_->cardsViewCheck()->isEnabled();
    shown_.display.showCards = shown_.display.cardView;
    if (document())
        document()->setPaintTarget(
            displayPage_->scalpMapCombo()->currentData().toString().toStdString(),
            displayPage_->scalpMapChannelCombo()->currentText().toStdString());
    // Look-dev shading draws only the lit strand colours.
    viewport_->renderer().setLookdev(shown_.lookdevOn && shown_.display.colorMode == 0);
    if (shown_.display.colorMode != previousMode)
        refreshScalpMaps();
    if (mapsPanel_)
        mapsPanel_->refresh();
    if (shown_.display.cardView == previousCards)
        refreshDisplay();
    else
        refresh(false);
}

void MainWindow::refreshScalpMaps() {
    const QSignalBlocker sourceBlocked(displayPage_->colorSourceCombo());
    const QSignalBlocker mapBlocked(displayPage_->scalpMapCombo());
    const QSignalBlocker cardsBlocked(displayPage_->cardsViewCheck());
    const QString typed = displayPage_->colorSourceCombo()->currentText();
    displayPage_->colorSourceCombo()->clear();
    const std::vector<MapRow> maps = document() ? document()->maps() : std::vector<MapRow>();
    if (document()) {
        QStringList sources;
        if (shown_.display.colorMode == 1) {
            for (const MapRow& map : maps)
                if (map.kind == "vertices")
                    sources << QString::fromStdString(map.name);
            for (const std::string& name : document()->colorSetNames())
                sources << QString::fromStdString(name);
        } else {
            for (const std::string& name : document()->strandChannels())
                sources << QString::fromStdString(name);
        }
        displayPage_->colorSourceCombo()->addItems(sources);
    }
    displayPage_->colorSourceCombo()->setEditText(
        typed.isEmpty() ? QString::fromStdString(shown_.display.colorSource) : typed);

    displayPage_->scalpMapCombo()->clear();
    displayPage_->scalpMapCombo()->addItem(tr("(none)"), QString());
    for (const MapRow& map : maps)
        displayPage_->scalpMapCombo()->addItem(QString::fromStdString(map.name),
                                               QString::fromStdString(map.name));
    const int target = document() ? displayPage_->scalpMapCombo()->findData(
                                        QString::fromStdString(document()->paintMap), Qt::UserRole,
                                        Qt::MatchExactly | Qt::MatchCaseSensitive)
                                  : -1;
    displayPage_->scalpMapCombo()->setCurrentIndex(std::max(target, 0));
    // Unblocked: a changed channel applies the controls.
    if (document())
        displayPage_->scalpMapChannelCombo()->setCurrentText(
            QString::fromStdString(document()->paintChannel));

    const bool cards = document() && lender_.session().hasCardsNode();
    displayPage_->cardsViewCheck()->setEnabled(cards);
    if (!cards)
        displayPage_->cardsViewCheck()->setChecked(false);

    const QSignalBlocker scaleBlocked(displayPage_->scaleSourceCombo());
    const int mode = document() ? int(lender_.session().groom().scaleSource) : 0;
    displayPage_->scaleSourceCombo()->setCurrentIndex(
        std::max(displayPage_->scaleSourceCombo()->findData(mode), 0));
    displayPage_->groomScaleLabel()->setText(
        QString::number(document() ? lender_.session().scaleFactor() : 1.0, 'f', 2) +
        QLatin1Char('x'));
}

} // namespace velloran::app
