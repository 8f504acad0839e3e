#include "app/window/ViewSettings.h"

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
    LightingSetup lighting = panel.lighting();
    change(lighting);
    panel.setLighting(lighting);
    card.setLighting(lighting);
}

} // namespace

void ViewSettings::adjustCamera(float yaw, float pitch, float dolly) {
    OrbitCamera& camera = window_.views_.viewport->camera();
    camera.orbit(yaw, pitch);
    if (dolly > 0.0f)
        camera.dolly(dolly);
    window_.views_.viewport->renderer().lookdev().resetAccumulation();
    window_.views_.viewport->syncBrushView();
    window_.views_.viewport->update();
}

void ViewSettings::lookAt(Vec3f target, float distance) {
    OrbitCamera& camera = window_.views_.viewport->camera();
    camera.target = target;
    if (distance > 0.0f)
        camera.distance = std::max(distance, 0.0001f);
    window_.views_.viewport->renderer().lookdev().resetAccumulation();
    window_.views_.viewport->syncBrushView();
    window_.views_.viewport->update();
}

void ViewSettings::setLookdev(bool on) {
    if (window_.views_.displayPage->lookdevCheck()->isChecked() != on) {
        window_.views_.displayPage->lookdevCheck()->setChecked(on);
        return;
    }
    window_.shown_.lookdevOn = on;
    window_.views_.viewport->renderer().setLookdev(on && window_.shown_.display.colorMode == 0);
    window_.views_.viewport->update();
}

void ViewSettings::setGpuPreview(bool on) {
    window_.gpuPreviewChosen_ = true;
    showGpuPreview(on);
}

void ViewSettings::showGpuPreview(bool on) {
    if (window_.views_.displayPage->gpuPreviewCheck() &&
        window_.views_.displayPage->gpuPreviewCheck()->isChecked() != on) {
        window_.views_.displayPage->gpuPreviewCheck()->setChecked(on);
        return;
    }
    window_.gpuPreview_.setEnabled(on);
    window_.views_.viewport->update();
}

bool ViewSettings::setScalpMaterial(const QString& name) {
    const SurfaceMaterial material = surfaceMaterialPreset(name.toStdString());
    if (material.name.empty()) {
        window_.report(MainWindow::tr("No surface preset '%1'").arg(name), true);
        return false;
    }
    window_.views_.viewport->renderer().setScalpMaterial(material);
    window_.refreshSurfaces();
    window_.views_.viewport->update();
    return true;
}

void ViewSettings::setQuality(const QString& word) {
    changeLighting(*window_.views_.lookPanel, *window_.views_.overlay->lookCard(),
                   [&](LightingSetup& lighting) { lighting.quality = qualityOfWord(word); });
    window_.applyLook();
}

void ViewSettings::noteRasteriser(bool software) {
    if (!software || softwareRasteriserNoted_)
        return;
    softwareRasteriserNoted_ = true;
    window_.parts_.readout.previewTimes().softwareRasteriser = true;
    window_.views_.displayPage->showPreviewSpeed(window_.parts_.readout.previewTimes());
    changeLighting(*window_.views_.lookPanel, *window_.views_.overlay->lookCard(),
                   [](LightingSetup& lighting) {
                       lighting.refineSamples = softwareRefineSamples(lighting.refineSamples);
                   });
    window_.applyLook();
    if (!window_.gpuPreviewChosen_)
        showGpuPreview(false);
    window_.note(MainWindow::tr("Software rendering: look-dev is slow on this machine"));
}

void ViewSettings::setInteractiveQuality(const QString& word) {
    changeLighting(*window_.views_.lookPanel, *window_.views_.overlay->lookCard(),
                   [&](LightingSetup& lighting) {
                       lighting.interactiveQuality = interactiveQualityOfWord(word);
                   });
    window_.applyLook();
}

void ViewSettings::setTonemap(const QString& word) {
    changeLighting(*window_.views_.lookPanel, *window_.views_.overlay->lookCard(),
                   [&](LightingSetup& lighting) { lighting.toneMap = toneMapOfWord(word); });
    window_.applyLook();
}

bool ViewSettings::setToolMode(const QString& word) {
    const std::optional<int> mode = toolModeOfWord(word);
    if (!mode) {
        window_.report(MainWindow::tr("No tool mode '%1' (camera, brush, select)").arg(word), true);
        return false;
    }
    window_.views_.viewport->setToolMode(Viewport::ToolMode(*mode));
    return true;
}

void ViewSettings::setTurntable(bool on) {
    if (!window_.views_.turntableTimer)
        return;
    if (on)
        window_.views_.turntableTimer->start();
    else
        window_.views_.turntableTimer->stop();
}

void ViewSettings::toggleSymmetry() {
    BrushToolSettings& settings = window_.brushSession_.tool.settings;
    const bool wasOn = settings.brush.topologySymmetry || settings.brush.symmetryAxis >= 0;
    std::string toggled = window_.shown_.lastSymmetry;
    if (wasOn) {
        toggled = settings.symmetryName();
        window_.shown_.lastSymmetry = toggled;
        settings.setSymmetry("none");
    } else {
        settings.setSymmetry(window_.shown_.lastSymmetry);
    }
    window_.views_.viewport->syncBrushView();
    window_.views_.viewport->updateBrushOverlay();
    window_.views_.brushPanel->refresh();
    window_.refreshOverlay();
    window_.note((wasOn ? MainWindow::tr("Symmetry: %1 off") : MainWindow::tr("Symmetry: %1 on"))
                     .arg(symmetryLabel(toggled)));
}

} // namespace velloran::app
