#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lookdev/Surface.h"
#include "app/viewport/Viewport.h"
#include "app/viewport/renderOffscreen.h"
#include "app/viewport/setBrushView.h"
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

QImage MainWindow::renderOffscreen(QSize size, int frames, double* averageMs, QString* backend,
                                   int* lookdevDrawCalls, double* firstFrameMs, double* gpuMs) {
    lastOffscreenFrames = frames;
    GroomRenderer renderer;
    if (document) {
        loadOffscreenScene(renderer, *document, display, cardsShownIn(display, cardsSurface), true);
        renderer.setHairLook(document->session().hairLook());
    }
    loadViewportLook(renderer, viewport_->renderer(), displayPage_->scalpCheck()->isChecked(),
                     lookdevOn && display.colorMode == 0, surfaces, cardsSurface);
    renderer.clumpLod = display.clumpLod;
    renderer.clumpLodError = display.clumpLodError;
    renderer.lookdev().clumpLod = display.clumpLod;
    renderer.lookdev().clumpLodError = display.clumpLodError;
    OffscreenResult result =
        app::renderOffscreen(renderer, viewport_->camera(), size, frames, nullptr, 1);
    if (averageMs)
        *averageMs = result.msPerFrame;
    if (backend)
        *backend = result.backend;
    if (firstFrameMs)
        *firstFrameMs = result.firstFrameMs;
    if (gpuMs)
        *gpuMs = result.gpuMsPerFrame;
    // The temporary renderer made the builder rebuild every layer: the viewport takes the
    // same complete frame.
    if (document)
        viewport_->setDisplayFrame(document->updateDisplay(display));
    if (lookdevDrawCalls)
        *lookdevDrawCalls = renderer.lookdev().drawCalls();
    return result.image;
}

bool MainWindow::prepareOffscreen(QSize size) {
    if (offscreen && offscreen->target->size() == size)
        return offscreen->usable();
    offscreen.reset();
    offscreen = std::make_unique<OffscreenView>(size);
    if (!offscreen->usable()) {
        report(tr("No offscreen device to draw into"), true);
        return false;
    }
    GroomRenderer& renderer = *offscreen->renderer;
    renderer.setGpuPreview(&gpuPreview);
    loadViewportLook(renderer, viewport_->renderer(), displayPage_->scalpCheck()->isChecked(),
                     lookdevOn && display.colorMode == 0, surfaces, cardsSurface);
    if (document) {
        loadOffscreenScene(renderer, *document, display, cardsShownIn(display, cardsSurface),
                           false);
        refreshDisplay();
    }
    return true;
}

OffscreenResult MainWindow::renderOffscreenFrame(bool readBack) {
    if (!offscreen)
        return {};
    return offscreen->target->render(*offscreen->renderer, viewport_->camera(), readBack);
}

bool MainWindow::projectToScreen(Vec3f point, QSize viewSize, QPointF& pixel) {
    setBrushView(brushSession, viewport_->camera(), viewSize.width(), viewSize.height());
    float x = 0.0f;
    float y = 0.0f;
    if (!brushSession.view.project(point, &x, &y))
        return false;
    pixel = QPointF(x, float(viewSize.height()) - y);
    return true;
}

} // namespace velloran::app
