#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lookdev/Surface.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/Viewport.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>

namespace velloran::app {

void MainWindow::frameAll() {
    if (!document && surfaces.empty())
        return;
    const SceneBounds bounds = sceneBounds();
    if (!bounds.valid)
        return;
    viewport->frameBounds(bounds);
    viewport->syncBrushView();
}

void MainWindow::setDensity(double density) { densitySlider->setValue(density); }

void MainWindow::setPointBudget(double thousands) { pointBudgetSlider->setValue(thousands); }

SceneBounds MainWindow::sceneBounds() const {
    SceneBounds bounds = document ? document->sceneBounds() : SceneBounds();
    for (const std::shared_ptr<Surface>& surface : surfaces) {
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

} // namespace velloran::app
