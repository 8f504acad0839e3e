/*
 * Runs the display page and carries values both ways between its controls and the groom. Many
 * controls end in applyDisplayControls, which copies them into the shared display settings and
 * redraws; refreshScalpMaps goes the other way, refilling the lists from the groom's session with
 * most signals blocked so that a refill is not taken for a user's change. The scale controls write
 * to the document first and refill the page after. The bounds used to frame the scene also come
 * from here.
 */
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
namespace {

// The scale mode the combo last showed of the groom.
constexpr const char* shownScaleMode = "shownScaleMode";

} // namespace

// The view stays as it is when nothing is open or when nothing open has a point to frame. The
// brush view is synced after the move because it has to match the new framing.
void MainWindow::frameAll() {
    if (!document() && shown_.surfaces.empty())
        return;
    const SceneBounds bounds = sceneBounds();
    if (!bounds.valid)
        return;
    views_.viewport->frameBounds(bounds);
    views_.viewport->syncBrushView();
}

// Starts from the groom's box, or from an invalid one without a groom, and grows it by the points
// of the shown surfaces. The result stays invalid when neither gives a point, so callers test
// `valid` before using the corners.
SceneBounds MainWindow::sceneBounds() const {
    SceneBounds bounds = document() ? document()->sceneBounds() : SceneBounds();
    for (const std::shared_ptr<Surface>& surface : shown_.surfaces) {
        if (!surface || !surface->mesh)
            continue;
        for (const Vec3f& point : surface->mesh->points()) {
            // The corners of an invalid box mean nothing, so the first point becomes both of them.
            // Points (1, 2, 3) and then (4, 0, 3) give min (1, 0, 3) and max (4, 2, 3).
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

// Creates the page from the current display settings and connects its controls afterwards, so the
// starting values set off no handler here. The page is also kept in `views_`, through which the
// other methods reach its controls.
QWidget* MainWindow::buildDisplayPage() {
    views_.displayPage = new DisplayPage(shown_.display, gpuPreview_.enabled());
    DisplayPage* page = views_.displayPage;
    // These two act on release, not on each value passed while dragging, so a drag costs one
    // refresh.
    for (ValueSlider* preview : {page->densitySlider(), page->pointBudgetSlider()})
        connect(preview, &ValueSlider::released, this, [this] { refresh(false); });
    connect(page->lookdevCheck(), &QCheckBox::toggled, this,
            [this](bool on) { parts_.viewSettings.setLookdev(on); });
    // `toggled` also comes when code changes the box, `clicked` only from the user. Applying the
    // state hangs on the first and storing it on the second, so a state set by code is shown but
    // not saved as the user's choice.
    connect(page->lookdevCheck(), &QCheckBox::clicked, this,
            [this](bool on) { storeLookdevChoice(on); });
    connect(page->gpuPreviewCheck(), &QCheckBox::toggled, this,
            [this](bool on) { parts_.viewSettings.showGpuPreview(on); });
    connect(page->gpuPreviewCheck(), &QCheckBox::clicked, this, [this](bool on) {
        // Marks the choice as the user's own for this run, even when the run is not interactive
        // and nothing is stored.
        gpuPreviewChosen_ = true;
        if (interactive_)
            QSettings().setValue(gpuPreviewSettingsKey, on);
    });
    for (QComboBox* box : {page->colorModeCombo(), page->guidePointsCombo(), page->scalpMapCombo(),
                           page->scalpMapChannelCombo()})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { applyDisplayControls(); });
    // Listens to the text and not to the index, since a source can be typed that is not in the
    // list.
    connect(page->colorSourceCombo(), &QComboBox::currentTextChanged, this,
            [this] { applyDisplayControls(); });
    for (QDoubleSpinBox* spin : {page->colorMinSpin(), page->colorMaxSpin()})
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { applyDisplayControls(); });
    connect(page->guideWidthSlider(), &ValueSlider::valueChanged, this,
            [this] { applyDisplayControls(); });
    connect(page->cardsViewCheck(), &QCheckBox::toggled, this, [this] { applyDisplayControls(); });
    // Connects a box to one flag of the display settings, named by a member pointer. `repaint`
    // asks for a viewport update on top of refreshDisplay. The lambda is copied into the
    // connection with its captures, so it outlives this local helper.
    auto redrawOn = [this](QCheckBox* box, bool DisplaySettings::*field, bool repaint) {
        connect(box, &QCheckBox::toggled, this, [this, field, repaint](bool on) {
            shown_.display.*field = on;
            refreshDisplay();
            if (repaint)
                views_.viewport->update();
        });
    };
    redrawOn(page->guidesCheck(), &DisplaySettings::showGuides, false);
    redrawOn(page->tubesCheck(), &DisplaySettings::showTubes, false);
    redrawOn(page->litLinesCheck(), &DisplaySettings::litLines, false);
    redrawOn(page->widthCoverageCheck(), &DisplaySettings::widthCoverage, true);
    redrawOn(page->coverageDensityCheck(), &DisplaySettings::coverageAtFullDensity, true);
    redrawOn(page->clumpLodCheck(), &DisplaySettings::clumpLod, true);
    connect(page->scalpCheck(), &QCheckBox::toggled, this, [this](bool on) {
        views_.viewport->renderer().setShowScalp(on);
        // The look-dev image gathered so far shows the scalp's former state, so it starts again.
        views_.viewport->renderer().lookdev().resetAccumulation();
        views_.viewport->update();
    });
    connect(page->scaleSourceCombo(), &QComboBox::currentIndexChanged, this, [this] {
        if (!document())
            return;
        QComboBox* combo = views_.displayPage->scaleSourceCombo();
        if (const std::string refused =
                document()->setScaleMode(ScaleMode(combo->currentData().toInt()));
            !refused.empty()) {
            report(QString::fromStdString(refused), true);
            // Back to the groom's mode as last shown: its session may be lent to a command.
            const QSignalBlocker blocked(combo);
            // findData gives -1 for a mode the combo does not hold, and max turns that into row 0.
            // The blocker above keeps this step back from asking for a scale mode again.
            combo->setCurrentIndex(std::max(combo->findData(combo->property(shownScaleMode)), 0));
            return;
        }
        refreshScalpMaps();
        refresh(false);
    });
    connect(page->scaleReference(), &QPushButton::clicked, this, [this] {
        if (!document())
            return;
        if (const std::string refused = document()->setScaleReference(); !refused.empty()) {
            report(QString::fromStdString(refused), true);
            return;
        }
        // Also rewrites the label with the scale factor, which the new reference may have changed.
        refreshScalpMaps();
        refresh(false);
    });
    return page;
}

// Reads the page's controls as a whole, whichever of them changed, so it can be called at any
// time. It may be entered again through refreshScalpMaps; the new colour mode is stored before
// that call, so the inner run finds the mode unchanged and the nesting ends there.
void MainWindow::applyDisplayControls() {
    const int32_t previousMode = shown_.display.colorMode;
    shown_.display.colorMode = views_.displayPage->colorModeCombo()->currentData().toInt();
    shown_.display.colorSource =
        views_.displayPage->colorSourceCombo()->currentText().trimmed().toStdString();
    shown_.display.colorMin = float(views_.displayPage->colorMinSpin()->value());
    shown_.display.colorMax = float(views_.displayPage->colorMaxSpin()->value());
    shown_.display.guidePoints = views_.displayPage->guidePointsCombo()->currentIndex();
    shown_.display.guideWidth = float(views_.displayPage->guideWidthSlider()->value());
    const bool previousCards = shown_.display.cardView;
    // A checked but disabled box counts as off: refreshScalpMaps disables it when the groom has no
    // cards node.
    shown_.display.cardView = views_.displayPage->cardsViewCheck()->isChecked() &&
                              views_.displayPage->cardsViewCheck()->isEnabled();
    shown_.display.showCards = shown_.display.cardView;
    if (document())
        document()->setPaintTarget(
            views_.displayPage->scalpMapCombo()->currentData().toString().toStdString(),
            views_.displayPage->scalpMapChannelCombo()->currentText().toStdString());
    // Look-dev shading draws only the lit strand colours.
    views_.viewport->renderer().setLookdev(shown_.lookdevOn && shown_.display.colorMode == 0);
    // The colour mode decides which names the source list offers, so a new mode needs the list
    // refilled.
    if (shown_.display.colorMode != previousMode)
        refreshScalpMaps();
    if (views_.mapsPanel)
        views_.mapsPanel->refresh();
    // Switching the card view on or off takes the full refresh; for the other controls
    // refreshDisplay is enough.
    if (shown_.display.cardView == previousCards)
        refreshDisplay();
    else
        refresh(false);
}

void MainWindow::refreshScalpMaps() {
    // Every row below is read from the groom's session: it waits while a command holds it.
    if (!lender_.sessionFree())
        return;
    // Clearing and refilling these would otherwise run applyDisplayControls on half-filled lists,
    // and could write a wrong paint target to the document. The blockers last to the end of the
    // method.
    const QSignalBlocker sourceBlocked(views_.displayPage->colorSourceCombo());
    const QSignalBlocker mapBlocked(views_.displayPage->scalpMapCombo());
    const QSignalBlocker cardsBlocked(views_.displayPage->cardsViewCheck());
    // Clearing the list and adding rows both change the edit text, so the typed name is kept here
    // and put back after the refill. When it is empty, the stored source takes its place.
    const QString typed = views_.displayPage->colorSourceCombo()->currentText();
    views_.displayPage->colorSourceCombo()->clear();
    const std::vector<MapRow> maps = document() ? document()->maps() : std::vector<MapRow>();
    if (document()) {
        QStringList sources;
        // Mode 1 offers the maps of kind "vertices" followed by the colour sets; the other modes
        // offer the strand channels.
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
        views_.displayPage->colorSourceCombo()->addItems(sources);
    }
    views_.displayPage->colorSourceCombo()->setEditText(
        typed.isEmpty() ? QString::fromStdString(shown_.display.colorSource) : typed);

    views_.displayPage->scalpMapCombo()->clear();
    views_.displayPage->scalpMapCombo()->addItem(tr("(none)"), QString());
    for (const MapRow& map : maps)
        views_.displayPage->scalpMapCombo()->addItem(QString::fromStdString(map.name),
                                                     QString::fromStdString(map.name));
    // The match is exact and case-sensitive, so "Length" does not select "length". No groom or an
    // unknown name gives -1, which becomes row 0, "(none)". With the rows "(none)", "length",
    // "density", a paint map "density" gives 2.
    const int target = document() ? views_.displayPage->scalpMapCombo()->findData(
                                        QString::fromStdString(document()->paintMap), Qt::UserRole,
                                        Qt::MatchExactly | Qt::MatchCaseSensitive)
                                  : -1;
    views_.displayPage->scalpMapCombo()->setCurrentIndex(std::max(target, 0));
    // Unblocked: a changed channel applies the controls.
    if (document())
        views_.displayPage->scalpMapChannelCombo()->setCurrentText(
            QString::fromStdString(document()->paintChannel));

    const GroomSession* session = lender_.session();
    const bool cards = session && session->hasCardsNode();
    views_.displayPage->cardsViewCheck()->setEnabled(cards);
    if (!cards)
        views_.displayPage->cardsViewCheck()->setChecked(false);

    const QSignalBlocker scaleBlocked(views_.displayPage->scaleSourceCombo());
    const int mode = session ? int(session->groom().scaleSource) : 0;
    views_.displayPage->scaleSourceCombo()->setCurrentIndex(
        std::max(views_.displayPage->scaleSourceCombo()->findData(mode), 0));
    // Remembered on the combo, so that a refused change can be taken back without reading the
    // session.
    views_.displayPage->scaleSourceCombo()->setProperty(shownScaleMode, mode);
    views_.displayPage->groomScaleLabel()->setText(
        QString::number(session ? session->scaleFactor() : 1.0, 'f', 2) + QLatin1Char('x'));
}

} // namespace velloran::app
