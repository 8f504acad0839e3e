/*
 * Carries look settings between the panels, the groom and the viewport's renderer. Hair material
 * starts from the look panel, takes on the open groom's own look and goes to the renderer together
 * with the lighting. Surface materials travel the other way, from the scalp and props out to the
 * look panel and the look card.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/document/previewThinning.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/LookPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/coverageWidthScale.h"
#include "app/window/withGroomLook.h"
#include "graph/GraphDocument.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

namespace velloran::app {

void MainWindow::applyLook() {
    loadLook();
    views_.viewport->update();
}

bool MainWindow::loadLook() {
    HairMaterial material = views_.lookPanel->material();
    // Without a session the panel's material is used as it stands.
    if (const GroomSession* shownSession = lender_.session()) {
        const GroomSession& session = *shownSession;
        material = withGroomLook(material, session.hairLook());
        // A thinned preview would show the scalp through the hair; its strands stand for the
        // ones left out, as the line path's coverage does.
        const StrandSet* shown = session.lastResult().strands.get();
        if (shown_.display.coverageAtFullDensity && shown && session.liveGraph()) {
            const uint64_t count = shown->strandCount();
            material.widthScale *= coverageWidthScale(
                count, previewThinning(session.liveGraph()->graph, count).fullStrands);
        }
    }
    GroomRenderer& renderer = views_.viewport->renderer();
    bool changed = renderer.setHairMaterial(material);
    // setLighting stands left of || so that it runs even when the material has changed; the other
    // way round, short-circuiting would drop the new lighting.
    changed = renderer.setLighting(views_.lookPanel->lighting()) || changed;
    parts_.readout.schedule();
    return changed;
}

void MainWindow::refreshSurfaces() {
    // The scalp is entry 0 and prop n is entry n + 1, the numbering lookCardSurfaceEdited decodes.
    std::vector<LookPanel::SurfaceEntry> panelEntries{
        {tr("scalp"), views_.viewport->renderer().scalpSurface()->material}};
    for (const std::shared_ptr<Surface>& prop : shown_.surfaces)
        panelEntries.push_back({QString::fromStdString(prop->name), prop->material});
    std::vector<LookCard::SurfaceEntry> cardEntries;
    for (const LookPanel::SurfaceEntry& entry : panelEntries)
        cardEntries.push_back({entry.label, entry.material});
    lookSyncing_ = true;
    views_.lookPanel->setSurfaces(panelEntries);
    views_.overlay->lookCard()->setSurfaces(cardEntries);
    lookSyncing_ = false;
}

} // namespace velloran::app
