#include "app/window/OffscreenRendering.h"

#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/OffscreenView.h"
#include "app/window/RefreshReadings.h"
#include "app/window/ShownState.h"
#include "app/window/ViewSettings.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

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
    if (const GroomSession* session = host_.lender().session()) {
        loadOffscreenScene(renderer, *host_.document(), shown_.display,
                           cardsShownIn(shown_.display, shown_.cards.surface), true);
        renderer.setHairLook(session->hairLook());
    }
    loadViewportLook(renderer, views_.viewport->renderer(),
                     views_.displayPage->scalpCheck()->isChecked(),
                     shown_.lookdevOn && shown_.display.colorMode == 0, copiesOf(shown_.surfaces),
                     copyOf(shown_.cards.surface));
    renderer.clumpLod = shown_.display.clumpLod;
    renderer.clumpLodError = shown_.display.clumpLodError;
    renderer.lookdev().clumpLod = shown_.display.clumpLod;
    renderer.lookdev().clumpLodError = shown_.display.clumpLodError;
    // The new renderer made the builder rebuild every layer: the viewport takes the same
    // complete frame.
    if (host_.document())
        views_.viewport->setDisplayFrame(host_.document()->updateDisplay(shown_.display));
    return made;
}

QImage OffscreenRendering::render(QSize size, int frames, double* averageMs, QString* backend,
                                  int* lookdevDrawCalls, double* firstFrameMs, double* gpuMs) {
    readings_.offscreenFrames = frames;
    const std::unique_ptr<GroomRenderer> renderer = makeRenderer();
    OffscreenResult result =
        app::renderOffscreen(*renderer, views_.viewport->camera(), size, frames, nullptr, 1);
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
    if (offscreen_ && offscreen_->target->size() == size)
        return offscreen_->usable();
    offscreen_.reset();
    offscreen_ = std::make_unique<OffscreenView>(size);
    if (!offscreen_->usable()) {
        host_.report(MainWindow::tr("No offscreen device to draw into"), true);
        return false;
    }
    // Scripted runs draw only here, so the rasteriser is known from this device as the window
    // knows it from its own: on a CPU one the GPU preview's kernels would compile for seconds
    // beside the frames being measured.
    viewSettings_.noteRasteriser(isSoftwareRasteriser(*offscreen_->target->rhi()));
    GroomRenderer& renderer = *offscreen_->renderer;
    renderer.setGpuPreview(&gpuPreview_);
    loadViewportLook(
        renderer, views_.viewport->renderer(), views_.displayPage->scalpCheck()->isChecked(),
        shown_.lookdevOn && shown_.display.colorMode == 0, shown_.surfaces, shown_.cards.surface);
    if (host_.document()) {
        loadOffscreenScene(renderer, *host_.document(), shown_.display,
                           cardsShownIn(shown_.display, shown_.cards.surface), false);
        refreshes_.refreshDisplay();
    }
    return true;
}

OffscreenResult OffscreenRendering::renderFrame(bool readBack) {
    if (!offscreen_)
        return {};
    return offscreen_->target->render(*offscreen_->renderer, views_.viewport->camera(), readBack);
}

} // namespace velloran::app
