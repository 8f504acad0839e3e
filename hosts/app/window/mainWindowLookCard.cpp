#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lookdev/LookSettings.h"
#include "app/lookdev/Surface.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/LookPanel.h"
#include "app/viewport/Viewport.h"
#include "app/window/lastNodeOfType.h"

namespace velloran::app {

void MainWindow::lookCardSurfaceEdited(int index, const SurfaceMaterial& material) {
    if (index == 0) {
        views_.viewport->renderer().setScalpMaterial(material);
    } else if (index >= 1 && index <= int(shown_.surfaces.size())) {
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

bool MainWindow::groomColorRefused(const std::string& error) {
    if (error.empty())
        return false;
    report(QString::fromStdString(error), true);
    refreshHairColor();
    return true;
}

void MainWindow::groomColorEdited(const std::string& param, const nlohmann::json& value,
                                  bool live) {
    const std::string node = lastNodeOfType(document(), "HairColor");
    if (!document() || node.empty())
        return;
    bool commit = false;
    if (live && !groomColorDragging_) {
        groomColorDragging_ = true;
        groomColorBefore_ = document()->paramValue(node, param);
    } else {
        commit = !live && !groomColorDragging_;
    }
    if (const std::string error = document()->setParam(node, param, value, commit);
        !error.empty()) {
        // A refused release still ends the drag, and the live values already applied become
        // one step, so the next drag starts from its own value and nothing stays un-undoable.
        if (!live && groomColorDragging_) {
            groomColorDragging_ = false;
            const std::string recorded = document()->recordParamChange(
                node, param, groomColorBefore_, document()->paramValue(node, param));
            if (!recorded.empty())
                report(QString::fromStdString(recorded), true);
            refreshUndoRedo();
        }
        groomColorRefused(error);
        return;
    }
    if (!live && groomColorDragging_) {
        groomColorDragging_ = false;
        const std::string recorded = document()->recordParamChange(
            node, param, groomColorBefore_, document()->paramValue(node, param));
        if (groomColorRefused(recorded))
            return;
    }
    // A picked tip colour would not show at no tip strength.
    if (!live && param == "tipColor" && value.is_array()) {
        const nlohmann::json strength = document()->paramValue(node, "tipStrength");
        if (strength.is_number() && strength.get<double>() <= 0.0 &&
            groomColorRefused(document()->setParam(node, "tipStrength", 1.0, true)))
            return;
    }
    lookEditLanding_ = true;
    if (live)
        refresh(true);
    else
        graphChanged();
}

void MainWindow::groomModeChosen(const std::string& mode) {
    const std::string node = lastNodeOfType(document(), "HairColor");
    if (!document() || node.empty())
        return;
    const std::string error = document()->setParam(node, "mode", mode, true);
    if (!error.empty())
        report(QString::fromStdString(error), true);
    lookEditLanding_ = true;
    graphChanged();
}

void MainWindow::groomSwatchChosen(const std::string& preset) {
    const std::string node = lastNodeOfType(document(), "HairColor");
    if (!document() || node.empty())
        return;
    const HairMaterial material = hairMaterialPreset(preset);
    const std::string error = document()->edit("hair color " + preset, [&](nlohmann::json& graph) {
        for (nlohmann::json& entry : graph["nodes"])
            if (entry.value("name", std::string()) == node) {
                nlohmann::json& params = entry["params"];
                params["mode"] = "melanin";
                params["melanin"] = double(material.melanin);
                params["redness"] = double(material.melaninRedness);
            }
    });
    if (!groomColorRefused(error)) {
        lookEditLanding_ = true;
        graphChanged();
    }
}

} // namespace velloran::app
