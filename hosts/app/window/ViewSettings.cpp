/*
 * Applies view choices to the camera, the renderer, the lighting and the brush, then updates the
 * views that depend on them. Camera changes restart look-dev's accumulation before repainting.
 * Lighting changes go through changeLighting(), which keeps the look panel and the look card
 * alike, and take effect with applyLook(). The look-dev and GPU preview switches go through their
 * check boxes, whose handlers call back in, so that box and state agree.
 */
#include "app/window/ViewSettings.h"

#include "app/window/MainWindow.h"
#include "app/window/ShownState.h"
#include "app/window/StatusSink.h"
#include "app/window/StrandReadout.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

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
    // The panel's lighting is the starting point, so fields not named by the change survive.
    // Applying the look is left to the caller.
    LightingSetup lighting = panel.lighting();
    change(lighting);
    panel.setLighting(lighting);
    card.setLighting(lighting);
}

} // namespace

void ViewSettings::adjustCamera(float yaw, float pitch, float dolly) {
    OrbitCamera& camera = views_.viewport->camera();
    camera.orbit(yaw, pitch);
    if (dolly > 0.0f)
        camera.dolly(dolly);
    // Samples gathered from the old camera position would otherwise mix with those of the new one.
    views_.viewport->renderer().lookdev().resetAccumulation();
    views_.viewport->syncBrushView();
    views_.viewport->update();
}

void ViewSettings::lookAt(Vec3f target, float distance) {
    OrbitCamera& camera = views_.viewport->camera();
    camera.target = target;
    // 0 or less keeps the present distance, while 0.00001 is raised to 0.0001 so that the camera
    // does not end up on its target.
    if (distance > 0.0f)
        camera.distance = std::max(distance, 0.0001f);
    views_.viewport->renderer().lookdev().resetAccumulation();
    views_.viewport->syncBrushView();
    views_.viewport->update();
}

void ViewSettings::setLookdev(bool on) {
    // When the box disagrees only the box is changed; its handler calls this again, and that
    // second call, finding them equal, does the work.
    if (views_.displayPage->lookdevCheck()->isChecked() != on) {
        views_.displayPage->lookdevCheck()->setChecked(on);
        return;
    }
    shown_.lookdevOn = on;
    // The choice is stored as given, but the renderer gets it only in colour mode 0: switched on
    // in mode 2, `lookdevOn` is true while the renderer is told false.
    views_.viewport->renderer().setLookdev(on && shown_.display.colorMode == 0);
    views_.viewport->update();
}

void ViewSettings::setGpuPreview(bool on) {
    // Switching the preview off counts as a choice too. The flag is set first, so it already holds
    // when the switch's handler runs.
    gpuPreviewChosen_ = true;
    showGpuPreview(on);
}

void ViewSettings::showGpuPreview(bool on) {
    // This box may be absent, and the preview is then set directly.
    if (views_.displayPage->gpuPreviewCheck() &&
        views_.displayPage->gpuPreviewCheck()->isChecked() != on) {
        views_.displayPage->gpuPreviewCheck()->setChecked(on);
        return;
    }
    gpuPreview_.setEnabled(on);
    views_.viewport->update();
}

bool ViewSettings::setScalpMaterial(const QString& name) {
    // An unknown preset comes back without a name, which is tested before the renderer is touched.
    const SurfaceMaterial material = surfaceMaterialPreset(name.toStdString());
    if (material.name.empty()) {
        host_.report(MainWindow::tr("No surface preset '%1'").arg(name), true);
        return false;
    }
    views_.viewport->renderer().setScalpMaterial(material);
    refreshes_.refreshSurfaces();
    views_.viewport->update();
    return true;
}

void ViewSettings::setQuality(const QString& word) {
    changeLighting(*views_.lookPanel, *views_.overlay->lookCard(),
                   [&](LightingSetup& lighting) { lighting.quality = qualityOfWord(word); });
    refreshes_.applyLook();
}

void ViewSettings::noteRasteriser(bool software) {
    // A call with `software` false does not use up the one time, so a software rasteriser found
    // later still gets its defaults.
    if (!software || softwareRasteriserNoted_)
        return;
    softwareRasteriserNoted_ = true;
    // StrandReadout reads these same times when it chooses the colour of its preview tag.
    readout_.previewTimes().softwareRasteriser = true;
    views_.displayPage->showPreviewSpeed(readout_.previewTimes());
    changeLighting(*views_.lookPanel, *views_.overlay->lookCard(), [](LightingSetup& lighting) {
        lighting.refineSamples = softwareRefineSamples(lighting.refineSamples);
    });
    refreshes_.applyLook();
    // showGpuPreview() rather than setGpuPreview(), which would book this default as the user's
    // choice.
    if (!gpuPreviewChosen_)
        showGpuPreview(false);
    host_.note(MainWindow::tr("Software rendering: look-dev is slow on this machine"));
}

void ViewSettings::setInteractiveQuality(const QString& word) {
    changeLighting(*views_.lookPanel, *views_.overlay->lookCard(), [&](LightingSetup& lighting) {
        lighting.interactiveQuality = interactiveQualityOfWord(word);
    });
    refreshes_.applyLook();
}

void ViewSettings::setTonemap(const QString& word) {
    changeLighting(*views_.lookPanel, *views_.overlay->lookCard(),
                   [&](LightingSetup& lighting) { lighting.toneMap = toneMapOfWord(word); });
    refreshes_.applyLook();
}

bool ViewSettings::setToolMode(const QString& word) {
    const std::optional<int> mode = toolModeOfWord(word);
    if (!mode) {
        host_.report(MainWindow::tr("No tool mode '%1' (camera, brush, select)").arg(word), true);
        return false;
    }
    // The cast checks nothing, so the numbers toolModeOfWord() gives must match
    // Viewport::ToolMode.
    views_.viewport->setToolMode(Viewport::ToolMode(*mode));
    return true;
}

void ViewSettings::setTurntable(bool on) {
    // Without a timer there is nothing to turn, and the call is ignored.
    if (!views_.turntableTimer)
        return;
    if (on)
        views_.turntableTimer->start();
    else
        views_.turntableTimer->stop();
}

void ViewSettings::toggleSymmetry() {
    BrushToolSettings& settings = brushSession_.tool.settings;
    // Either kind counts as on: by topology, or about an axis, where a negative number means no
    // axis.
    const bool wasOn = settings.brush.topologySymmetry || settings.brush.symmetryAxis >= 0;
    std::string toggled = shown_.lastSymmetry;
    if (wasOn) {
        // The name must be read before the symmetry is cleared, or the next toggle would have
        // nothing to bring back. `toggled` also gives the note its name in both directions.
        toggled = settings.symmetryName();
        shown_.lastSymmetry = toggled;
        settings.setSymmetry("none");
    } else {
        settings.setSymmetry(shown_.lastSymmetry);
    }
    views_.viewport->syncBrushView();
    views_.viewport->updateBrushOverlay();
    views_.brushPanel->refresh();
    refreshes_.refreshOverlay();
    host_.note((wasOn ? MainWindow::tr("Symmetry: %1 off") : MainWindow::tr("Symmetry: %1 on"))
                   .arg(symmetryLabel(toggled)));
}

} // namespace velloran::app
