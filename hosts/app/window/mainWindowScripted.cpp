/*
 * Changes the camera, display, lighting, tool mode and symmetry from plain arguments, and keeps
 * the widgets in step with what the renderer shows. A lighting change starts from the look panel's
 * values, goes to both the panel and the card, and is then applied. The switches that have a
 * checkbox go through it first, so that the box and the state agree. Camera moves drop the
 * look-dev accumulation and sync the brush view before they ask for a repaint.
 */
#include "app/window/MainWindow.h"

#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/BrushPanel.h"
#include "app/panels/LookPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/lightingWords.h"
#include "app/window/softwareRefineSamples.h"
#include "app/window/symmetryLabel.h"
#include "app/window/toolModeOfWord.h"

#include <QCheckBox>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace velloran::app {
namespace {

// The look panel's lighting with one field changed, shown by the panel and the card.
void changeLighting(LookPanel& panel, LookCard& card,
                    const std::function<void(LightingSetup&)>& change) {
    // The panel's values are the base, so fields the change leaves alone keep what the panel holds
    // and the card is brought to the same.
    LightingSetup lighting = panel.lighting();
    change(lighting);
    panel.setLighting(lighting);
    card.setLighting(lighting);
}

} // namespace

void MainWindow::adjustCamera(float yaw, float pitch, float dolly) {
    OrbitCamera& camera = views_.viewport->camera();
    camera.orbit(yaw, pitch);
    // A dolly of zero or less leaves the distance alone, so a caller can orbit without zooming.
    if (dolly > 0.0f)
        camera.dolly(dolly);
    // The accumulated look-dev frames were drawn from the old camera and would blend with the new
    // one if kept.
    views_.viewport->renderer().lookdev().resetAccumulation();
    views_.viewport->syncBrushView();
    views_.viewport->update();
}

void MainWindow::lookAt(Vec3f target, float distance) {
    OrbitCamera& camera = views_.viewport->camera();
    camera.target = target;
    // Zero or a negative distance keeps the current one. A positive one is held at 0.0001 or more,
    // so 0.00001 becomes 0.0001.
    if (distance > 0.0f)
        camera.distance = std::max(distance, 0.0001f);
    views_.viewport->renderer().lookdev().resetAccumulation();
    views_.viewport->syncBrushView();
    views_.viewport->update();
}

void MainWindow::setLookdev(bool on) {
    // When the box differs, setting it is all this call does. A QCheckBox changes its state before
    // it emits its signal, so a call made from that signal finds the two equal and goes on below
    // instead of looping.
    if (views_.displayPage->lookdevCheck()->isChecked() != on) {
        views_.displayPage->lookdevCheck()->setChecked(on);
        return;
    }
    shown_.lookdevOn = on;
    // The wish is kept in shown_.lookdevOn even when a colour mode other than 0 holds the
    // renderer's look-dev off.
    views_.viewport->renderer().setLookdev(on && shown_.display.colorMode == 0);
    views_.viewport->update();
}

void MainWindow::setGpuPreview(bool on) {
    // Records an explicit choice, which noteRasteriser then leaves as it is.
    gpuPreviewChosen_ = true;
    showGpuPreview(on);
}

void MainWindow::showGpuPreview(bool on) {
    // The check may be null, and then the preview is switched directly.
    if (views_.displayPage->gpuPreviewCheck() &&
        views_.displayPage->gpuPreviewCheck()->isChecked() != on) {
        views_.displayPage->gpuPreviewCheck()->setChecked(on);
        return;
    }
    gpuPreview_.setEnabled(on);
    views_.viewport->update();
}

bool MainWindow::setScalpMaterial(const QString& name) {
    const SurfaceMaterial material = surfaceMaterialPreset(name.toStdString());
    // An empty name marks an unknown preset, and the current material stays.
    if (material.name.empty()) {
        report(tr("No surface preset '%1'").arg(name), true);
        return false;
    }
    views_.viewport->renderer().setScalpMaterial(material);
    refreshSurfaces();
    views_.viewport->update();
    return true;
}

void MainWindow::setQuality(const QString& word) {
    changeLighting(*views_.lookPanel, *views_.overlay->lookCard(),
                   [&](LightingSetup& lighting) { lighting.quality = qualityOfWord(word); });
    // changeLighting only updates the two widgets, so this has to follow it.
    applyLook();
}

void MainWindow::noteRasteriser(bool software) {
    // The first software report does the work and later ones return here, so the sample count is
    // not adjusted again over a value chosen since.
    if (!software || softwareRasteriserNoted_)
        return;
    softwareRasteriserNoted_ = true;
    previewTimes_.softwareRasteriser = true;
    views_.displayPage->showPreviewSpeed(previewTimes_);
    changeLighting(*views_.lookPanel, *views_.overlay->lookCard(), [](LightingSetup& lighting) {
        lighting.refineSamples = softwareRefineSamples(lighting.refineSamples);
    });
    applyLook();
    // Calls showGpuPreview, not setGpuPreview, so that this automatic switch does not count as the
    // user's choice.
    if (!gpuPreviewChosen_)
        showGpuPreview(false);
    note(tr("Software rendering: look-dev is slow on this machine"));
}

void MainWindow::setInteractiveQuality(const QString& word) {
    changeLighting(*views_.lookPanel, *views_.overlay->lookCard(), [&](LightingSetup& lighting) {
        lighting.interactiveQuality = interactiveQualityOfWord(word);
    });
    applyLook();
}

void MainWindow::setTonemap(const QString& word) {
    changeLighting(*views_.lookPanel, *views_.overlay->lookCard(),
                   [&](LightingSetup& lighting) { lighting.toneMap = toneMapOfWord(word); });
    applyLook();
}

bool MainWindow::setToolMode(const QString& word) {
    const std::optional<int> mode = toolModeOfWord(word);
    if (!mode) {
        report(tr("No tool mode '%1' (camera, brush, select)").arg(word), true);
        return false;
    }
    views_.viewport->setToolMode(Viewport::ToolMode(*mode));
    return true;
}

void MainWindow::setTurntable(bool on) {
    if (!views_.turntableTimer)
        return;
    if (on)
        views_.turntableTimer->start();
    else
        views_.turntableTimer->stop();
}

void MainWindow::toggleSymmetry() {
    BrushToolSettings& settings = brushSession_.tool.settings;
    // Either kind counts as on: the topology flag, or an axis of 0 or above.
    const bool wasOn = settings.brush.topologySymmetry || settings.brush.symmetryAxis >= 0;
    std::string toggled = shown_.lastSymmetry;
    if (wasOn) {
        // The name is read before the symmetry is set to none. Read afterwards, the next toggle
        // would have nothing to bring back.
        toggled = settings.symmetryName();
        shown_.lastSymmetry = toggled;
        settings.setSymmetry("none");
    } else {
        settings.setSymmetry(shown_.lastSymmetry);
    }
    views_.viewport->syncBrushView();
    views_.viewport->updateBrushOverlay();
    views_.brushPanel->refresh();
    refreshOverlay();
    note((wasOn ? tr("Symmetry: %1 off") : tr("Symmetry: %1 on")).arg(symmetryLabel(toggled)));
}

} // namespace velloran::app
