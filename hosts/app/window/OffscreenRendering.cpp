#include "app/window/OffscreenRendering.h"

#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lookdev/Surface.h"
#include "app/render/isSoftwareRasteriser.h"
#include "app/viewport/Viewport.h"
#include "app/viewport/renderOffscreen.h"
#include "app/window/DisplayPage.h"
#include "app/window/OffscreenView.h"
#include "display/DisplayBuilder.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <QCheckBox>
#include <QImage>

namespace velloran::app {
namespace {

// What the viewport's renderer shows besides the groom: the scalp and look-dev switches, the
// hair material and lighting, the scalp material, the props and the cards surface.
void loadViewportLook(GroomRenderer& renderer, const GroomRenderer& shown, bool showScalp,
                      bool lookdev, std::vector<std::shared_ptr<Surface>> props,
                      const std::shared_ptr<Surface>& cards) {
    renderer.setShowScalp(showScalp);
    renderer.setLookdev(lookdev);
    renderer.setHairMaterial(shown.lookdev().hairMaterial());
    renderer.setLighting(shown.lookdev().lighting());
    renderer.setScalpMaterial(shown.scalpSurface()->material);
    if (cards)
        props.push_back(cards);
    renderer.setProps(std::move(props));
}

// Surfaces of their own for a renderer that may draw on another thread (Save Image): the
// window edits its surfaces' materials in place.
std::shared_ptr<Surface> copyOf(const std::shared_ptr<Surface>& surface) {
    return surface ? std::make_shared<Surface>(*surface) : nullptr;
}

std::vector<std::shared_ptr<Surface>> copiesOf(const std::vector<std::shared_ptr<Surface>>& all) {
    std::vector<std::shared_ptr<Surface>> copies;
    copies.reserve(all.size());
    for (const std::shared_ptr<Surface>& surface : all)
        copies.push_back(copyOf(surface));
    return copies;
}

// Whether the viewport shows cards instead of hair: the card view, the flat cards, or the baked
// cards' surface.
bool cardsShownIn(const DisplaySettings& display, const std::shared_ptr<Surface>& bakedCards) {
    return display.cardView || display.showCards || bakedCards;
}

// The scalp and hair of the last evaluation (no hair where cards are shown), every display
// layer rebuilt on the next build so that a renderer starting empty gets a complete frame.
void loadOffscreenScene(GroomRenderer& renderer, GroomDocument& document,
                        const DisplaySettings& display, bool cardsShown, bool withFrame) {
    document.displayBuilder().invalidateAll();
    if (withFrame)
        renderer.setDisplayFrame(document.updateDisplay(display));
    const EvaluationResult& result = document.session().lastResult();
    renderer.setScalp(result.scalp ? result.scalp : document.scene->scalpAt(document.currentTime));
    renderer.setHair(cardsShown ? nullptr : result.strands, result.strandsRevision, {});
}

} // namespace

std::unique_ptr<GroomRenderer> OffscreenRendering::makeRenderer() {
    auto made = std::make_unique<GroomRenderer>();
    GroomRenderer& renderer = *made;
    if (const GroomSession* session = window_.lender_.session()) {
        loadOffscreenScene(renderer, *window_.document(), window_.shown_.display,
                           cardsShownIn(window_.shown_.display, window_.shown_.cards.surface),
                           true);
        renderer.setHairLook(session->hairLook());
    }
    loadViewportLook(renderer, window_.views_.viewport->renderer(),
                     window_.views_.displayPage->scalpCheck()->isChecked(),
                     window_.shown_.lookdevOn && window_.shown_.display.colorMode == 0,
                     copiesOf(window_.shown_.surfaces), copyOf(window_.shown_.cards.surface));
    renderer.clumpLod = window_.shown_.display.clumpLod;
    renderer.clumpLodError = window_.shown_.display.clumpLodError;
    renderer.lookdev().clumpLod = window_.shown_.display.clumpLod;
    renderer.lookdev().clumpLodError = window_.shown_.display.clumpLodError;
    // The new renderer made the builder rebuild every layer: the viewport takes the same
    // complete frame.
    if (window_.document())
        window_.views_.viewport->setDisplayFrame(
            window_.document()->updateDisplay(window_.shown_.display));
    return made;
}

QImage OffscreenRendering::render(QSize size, int frames, double* averageMs, QString* backend,
                                  int* lookdevDrawCalls, double* firstFrameMs, double* gpuMs) {
    window_.readings_.offscreenFrames = frames;
    const std::unique_ptr<GroomRenderer> renderer = makeRenderer();
    OffscreenResult result = app::renderOffscreen(*renderer, window_.views_.viewport->camera(),
                                                  size, frames, nullptr, 1);
    if (averageMs)
        *averageMs = result.msPerFrame;
    if (backend)
        *backend = result.backend;
    if (firstFrameMs)
        *firstFrameMs = result.firstFrameMs;
    if (gpuMs)
        *gpuMs = result.gpuMsPerFrame;
    if (lookdevDrawCalls)
        *lookdevDrawCalls = renderer->lookdev().drawCalls();
    return result.image;
}

bool OffscreenRendering::prepare(QSize size) {
    if (window_.offscreen_ && window_.offscreen_->target->size() == size)
        return window_.offscreen_->usable();
    window_.offscreen_.reset();
    window_.offscreen_ = std::make_unique<OffscreenView>(size);
    if (!window_.offscreen_->usable()) {
        window_.report(MainWindow::tr("No offscreen device to draw into"), true);
        return false;
    }
    // Scripted runs draw only here, so the rasteriser is known from this device as the window
    // knows it from its own: on a CPU one the GPU preview's kernels would compile for seconds
    // beside the frames being measured.
    window_.parts_.viewSettings.noteRasteriser(
        isSoftwareRasteriser(*window_.offscreen_->target->rhi()));
    GroomRenderer& renderer = *window_.offscreen_->renderer;
    renderer.setGpuPreview(&window_.gpuPreview_);
    loadViewportLook(renderer, window_.views_.viewport->renderer(),
                     window_.views_.displayPage->scalpCheck()->isChecked(),
                     window_.shown_.lookdevOn && window_.shown_.display.colorMode == 0,
                     window_.shown_.surfaces, window_.shown_.cards.surface);
    if (window_.document()) {
        loadOffscreenScene(renderer, *window_.document(), window_.shown_.display,
                           cardsShownIn(window_.shown_.display, window_.shown_.cards.surface),
                           false);
        window_.refreshDisplay();
    }
    return true;
}

OffscreenResult OffscreenRendering::renderFrame(bool readBack) {
    if (!window_.offscreen_)
        return {};
    return window_.offscreen_->target->render(*window_.offscreen_->renderer,
                                              window_.views_.viewport->camera(), readBack);
}

} // namespace velloran::app
