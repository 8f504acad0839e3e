/*
 * Adds eye spheres to the scene's surfaces. The prompt hands its line to the text overload, which
 * parses it and calls the overload taking numbers, where the surface is built, shaded by its
 * surroundings and shown. Each step that refuses input reports why and returns false before the
 * scene is changed.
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
#include "app/overlay/OverlayHost.h"
#include "app/viewport/Viewport.h"
#include "app/window/eyeGuessText.h"
#include "app/window/readEyeText.h"
#include "mesh/ScalpMesh.h"

#include <algorithm>

namespace velloran::app {

// An empty preset means brown. The preset is checked before anything is built, so an unknown name,
// or one of a material that is no eye, leaves the scene as it was.
bool SceneProps::addEye(Vec3f centre, Vec3f forward, float radius, const QString& preset,
                        int rays) {
    const QString presetName = preset.isEmpty() ? QStringLiteral("eye brown") : preset;
    const SurfaceMaterial material = surfaceMaterialPreset(presetName.toStdString());
    if (material.kind != 2) {
        host_.report(
            MainWindow::tr("No eye preset '%1' (eye brown, eye blue, eye green)").arg(preset),
            true);
        return false;
    }
    auto eye = std::make_shared<Surface>(
        sphereSurface(centre, forward, Vec3f{0, 1, 0}, radius, material, 48, 64));
    // Counted before the new eye joins the list, so with two eyes present the next is named "eye
    // 3".
    const auto eyes = std::count_if(shown_.surfaces.begin(), shown_.surfaces.end(),
                                    [](const std::shared_ptr<Surface>& s) { return s->isEye; });
    eye->name = "eye " + std::to_string(eyes + 1);
    std::vector<std::shared_ptr<const ScalpMesh>> occluders;
    // Other eyes are left out, so eyes do not darken each other. The list shares ownership of the
    // meshes, which keeps them alive while the rays are cast.
    for (const std::shared_ptr<Surface>& surface : shown_.surfaces)
        if (!surface->isEye)
            occluders.push_back(surface->mesh);
    shown_.surfaces.push_back(eye);
    // With 0 rays or fewer no occlusion is cast for the eye. The last value grows with the radius,
    // so it follows the size of the eye.
    if (rays > 0)
        host_.lender().castOcclusion({{eye, eye->mesh, std::move(occluders), rays, 4.0f * radius}},
                                     host_.backgroundWork());
    // The eye must already be in the surface list, as these refreshes work from the scene's shown
    // state.
    refreshes_.applyScene();
    refreshes_.refreshSurfaces();
    // Samples gathered so far show the scene without the eye; starting over keeps them from
    // blending into the new image, and the update asks for a repaint.
    views_.viewport->renderer().lookdev().resetAccumulation();
    views_.viewport->update();
    return true;
}

// Typed eyes get the default preset and 32 occlusion rays.
bool SceneProps::addEye(const QString& text) {
    const std::optional<EyePlacement> placement = readEyeText(text);
    if (!placement) {
        host_.report(
            MainWindow::tr(
                "An eye takes its center, the way it looks and its radius: cx, cy, cz, fx, fy, "
                "fz, r (got %1)")
                .arg(text),
            true);
        return false;
    }
    // The other overload has already reported its reason, so no second message is given.
    if (!addEye(placement->centre, placement->forward, placement->radius, QString(), 32))
        return false;
    host_.note(MainWindow::tr("Added an eye (Look Settings > Surfaces sets its iris)"));
    return true;
}

// Returns at once; the eye is added when the prompt calls back. The field starts with a guess from
// the scene's bounds, and the result of addEye is not needed because it reports its own errors.
void SceneProps::askEye() {
    views_.overlay->showTextPrompt(
        MainWindow::tr("Add an eye"),
        MainWindow::tr("Its center, the way it looks and its radius (scene units): cx, "
                       "cy, cz, fx, fy, fz, r. Add another for the other eye."),
        eyeGuessText(refreshes_.sceneBounds()), MainWindow::tr("Add Eye"),
        [this](const QString& line) { addEye(line); });
}

} // namespace velloran::app
