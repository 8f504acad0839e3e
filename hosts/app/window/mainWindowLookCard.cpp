/*
 * Takes a surface edit from the look card, stores it in the scalp or prop it belongs to, and
 * brings the look panel and viewport up to date.
 */
#include "app/window/MainWindow.h"

#include "app/lookdev/Surface.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/LookPanel.h"
#include "app/viewport/Viewport.h"

namespace velloran::app {

void MainWindow::lookCardSurfaceEdited(int index, const SurfaceMaterial& material) {
    if (index == 0) {
        views_.viewport->renderer().setScalpMaterial(material);
    } else if (index >= 1 && index <= int(shown_.surfaces.size())) {
        // Index 1 is surfaces[0]. With two props, index 3 matches neither branch and no material
        // changes. The prop is written in place, so the renderer has to be told.
        shown_.surfaces[size_t(index - 1)]->material = material;
        views_.viewport->renderer().invalidateLook();
    }
    // The card already shows its own edit: only the look panel is told.
    std::vector<LookPanel::SurfaceEntry> entries{
        {tr("scalp"), views_.viewport->renderer().scalpSurface()->material}};
    for (const std::shared_ptr<Surface>& prop : shown_.surfaces)
        entries.push_back({QString::fromStdString(prop->name), prop->material});
    lookSyncing_ = true;
    views_.lookPanel->setSurfaces(entries);
    lookSyncing_ = false;
    views_.viewport->update();
}

} // namespace velloran::app
