/*
 * Loads prop meshes into the shown surfaces and edits the material of the last one. A prop is read
 * completely before it joins the shared list; then occlusion work goes to the lender, the scene is
 * applied, the surfaces are refreshed and the view is framed. Occlusion that arrives later
 * refreshes the surfaces again and restarts look-dev's accumulation. Refusals are reported through
 * the host and leave the surfaces as they were.
 */
#include "app/window/SceneProps.h"

#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/ShownState.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

#include "app/lending/OcclusionQueue.h"
#include "app/lookdev/LookSettings.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/SurfaceGeometry.h"
#include "app/meshfile/readPropObj.h"
#include "app/viewport/Viewport.h"
#include "app/window/WaitCursor.h"
#include "app/window/unreadableSurfaceMaps.h"
#include "mesh/ScalpMesh.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <exception>
#include <string>

namespace velloran::app {
namespace {

// Half the scene's diagonal: how far a prop's occluders reach.
float propOcclusionDistance(const SceneBounds& bounds) {
    // Without valid bounds there is no diagonal to measure, so a fixed reach stands in.
    if (!bounds.valid)
        return 10.0f;
    const Vec3f extent = bounds.max - bounds.min;
    // Extents of 2, 3 and 6 have a diagonal of 7, which gives a reach of 3.5.
    return 0.5f * std::sqrt(extent.x * extent.x + extent.y * extent.y + extent.z * extent.z);
}

} // namespace

// A prop whose maps could not be read still counts as added, so only a refused preset or a failed
// read gives false.
bool SceneProps::addProp(const QString& path, const QString& preset, int rays) {
    return readProp(path, preset, rays) != PropAdded::no;
}

SceneProps::PropAdded SceneProps::readProp(const QString& path, const QString& preset, int rays) {
    const SurfaceMaterial material = surfaceMaterialPreset(preset.toStdString());
    // A material without a name marks an unknown preset. Empty preset text is let through whatever
    // name comes back.
    if (material.name.empty() && !preset.isEmpty()) {
        host_.report(
            MainWindow::tr(
                "No surface preset '%1' (clay, scalp, plastic, metal, skin, skin light, skin "
                "dark)")
                .arg(preset),
            true);
        return PropAdded::no;
    }
    std::shared_ptr<Surface> prop;
    try {
        // A throw from the reader lands before the list is touched, so a failed file leaves the
        // scene unchanged.
        prop = std::make_shared<Surface>(readPropObj(path.toStdString(), material));
    } catch (const std::exception& error) {
        host_.report(MainWindow::tr("Cannot load the prop %1: %2")
                         .arg(path, QString::fromUtf8(error.what())),
                     true);
        return PropAdded::no;
    }
    // Appended before the occlusion step, so the new prop is among the occluders and gets a job
    // itself. Being last, it is also the one setPropSetting edits.
    shown_.surfaces.push_back(prop);

    if (rays > 0) {
        std::vector<std::shared_ptr<const ScalpMesh>> occluders;
        for (const std::shared_ptr<Surface>& surface : shown_.surfaces)
            occluders.push_back(surface->mesh);
        const float distance = propOcclusionDistance(refreshes_.sceneBounds());
        std::vector<OcclusionQueue::Job> jobs;
        // Older props are cast again because the new one may now occlude them. Eyes stay in the
        // occluder list but get no job here.
        for (const std::shared_ptr<Surface>& surface : shown_.surfaces)
            if (!surface->isEye && surface->mesh)
                jobs.push_back({surface, surface->mesh, occluders, rays, distance});
        host_.lender().castOcclusion(std::move(jobs), host_.backgroundWork());
    }
    refreshes_.applyScene();
    refreshes_.refreshSurfaces();
    refreshes_.frameAll();
    const size_t triangles = prop->mesh ? prop->mesh->triangles().size() : 0;
    const QString loaded =
        MainWindow::tr("Loaded the prop %1 (%2 triangles)").arg(path, QString::number(triangles));
    // The renderer leaves out a map it cannot read without a word: this says why.
    const QString unreadable = unreadableSurfaceMaps(prop->material);
    if (unreadable.isEmpty()) {
        host_.report(loaded, false);
        return PropAdded::whole;
    }
    host_.report(MainWindow::tr("%1, but not its %2. Pick another map in Look Settings > Surfaces.")
                     .arg(loaded, unreadable),
                 true);
    return PropAdded::withoutMaps;
}

void SceneProps::askProp() {
    if (!host_.interactive()) {
        host_.report(
            MainWindow::tr("Add a prop from the command line in a scripted run: --prop mesh.obj"),
            true);
        return;
    }
    const QString path = host_.fileAsk().pathToOpen(MainWindow::tr("Add Prop Mesh"),
                                                    MainWindow::tr("Meshes (*.obj)"));
    if (path.isEmpty())
        return;
    WaitCursor wait;
    // Any other result has already been reported by readProp, with the reason, so the note is kept
    // for a prop that loaded whole.
    if (readProp(path, QString(), 32) == PropAdded::whole)
        host_.note(MainWindow::tr("Added the prop %1 (Look Settings > Surfaces shades it)")
                       .arg(QFileInfo(path).fileName()));
}

bool SceneProps::setPropSetting(const QString& text) {
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // The index is -1 without an '=' and 0 when the name is empty; both are refused.
    if (shown_.surfaces.empty() || equals <= 0) {
        host_.report(MainWindow::tr("Expected name=value on a loaded prop, got %1").arg(text),
                     true);
        return false;
    }
    Surface& surface = *shown_.surfaces.back();
    // The edit goes to a copy, so a refused setting or an unreadable map leaves the surface's
    // material as it was.
    SurfaceMaterial edited = surface.material;
    if (!setSurfaceSetting(edited, text.left(equals).toStdString(),
                           text.mid(equals + 1).toStdString())) {
        host_.report(
            MainWindow::tr("Cannot set %1 on %2").arg(text, QString::fromStdString(surface.name)),
            true);
        return false;
    }
    if (const QString unreadable = unreadableSurfaceMaps(edited, &surface.material);
        !unreadable.isEmpty()) {
        host_.report(MainWindow::tr("Cannot set %1 on %2: its %3")
                         .arg(text, QString::fromStdString(surface.name), unreadable),
                     true);
        return false;
    }
    // From here the edit is accepted: the look is invalidated and the surfaces refreshed before
    // the repaint is asked for.
    surface.material = edited;
    views_.viewport->renderer().invalidateLook();
    refreshes_.refreshSurfaces();
    views_.viewport->update();
    return true;
}

void SceneProps::occlusionLanded() {
    refreshes_.refreshSurfaces();
    views_.viewport->renderer().lookdev().resetAccumulation();
    views_.viewport->update();
}

} // namespace velloran::app
