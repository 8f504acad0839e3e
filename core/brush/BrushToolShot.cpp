/*
 * Commits a sculpt stroke made on the shot's guides as a corrective layer. The stored layers are
 * read, given the host's slot weights, updated from the shown and the edited guides, and then
 * stripped of those temporary weights before they are written back. The result goes to the host as
 * one edit.
 */
#include "brush/BrushTool.h"

#include "brush/StrokeHost.h"
#include "guides/Correctives.h"
#include "guides/GuideHierarchy.h"

namespace velloran {

namespace {

// Puts back what applySlotWeights changed on the slot-driven layers; recorded offsets and
// layers the shot added stay.
void restoreSlotFields(std::vector<CorrectiveLayer>& layers,
                       const std::vector<CorrectiveLayer>& saved) {
    // Layers are matched by index, which relies on the old layers keeping their positions;
    // anything past the saved count is new and is left alone.
    for (std::size_t i = 0; i < layers.size() && i < saved.size(); ++i) {
        if (layers[i].slot < 0)
            continue;
        layers[i].weight = saved[i].weight;
        layers[i].holdBefore = saved[i].holdBefore;
        layers[i].holdAfter = saved[i].holdAfter;
        layers[i].weightCurve = saved[i].weightCurve;
    }
}

} // namespace

void BrushTool::commitShot(StrokeHost& host) {
    // Comes first, so the preview is gone on every path, including the early returns and a failed
    // parse.
    host.setPreviewGuides(nullptr, false);
    const std::shared_ptr<const GuideHierarchy> shown = host.shotGuides();
    if (!shown)
        return;
    const std::string layerText = host.sectionText(StrokeSection::shotLayer);
    const double time = host.shotTime();
    // Without a chosen layer the name comes from the frame: frame 12 gives "shot12".
    const std::string name =
        layerText.empty() ? "shot" + std::to_string(host.shotFrame()) : layerText;
    if (sectionRefused(host, StrokeSection::correctiveData))
        return;
    try {
        Correctives correctives =
            Correctives::fromJson(host.sectionText(StrokeSection::correctiveData));
        // Has to be copied before applySlotWeights overwrites the weights, as restoreSlotFields
        // needs the stored values.
        const std::vector<CorrectiveLayer> saved = correctives.layers;
        if (host.hasSlotWeights())
            applySlotWeights(correctives.layers,
                             [&host](int32_t slot) { return host.slotWeight(slot); });
        correctives.applyShot(name, *shown, *editedGuides, time, strokeScalp.get());
        restoreSlotFields(correctives.layers, saved);
        StrokeEdit edit;
        edit.label = settings.toolName();
        edit.setAfter(StrokeSection::correctiveData, Correctives::toJson(correctives));
        // A newly made name is stored in the same edit as its data, so the next stroke finds it in
        // the section and goes to the same layer.
        if (layerText.empty())
            edit.setAfter(StrokeSection::shotLayer, std::string(name));
        commitEdit(host, std::move(edit));
    } catch (const std::exception& error) {
        host.report(std::string("Velloran shot sculpt: ") + error.what());
    }
}

} // namespace velloran
