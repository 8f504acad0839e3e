/*
 * Draws the selected guides again as overlay curves, split by weight into a selected and a soft
 * layer. The key relies on selectionVersion changing whenever the weights do, since the weights
 * themselves are fetched only after the key test.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/detail/guideCurveSegments.h"
#include "display/parseNameSet.h"
#include "guides/GuideHierarchy.h"
#include "strands/hash.h"

#include <map>
#include <set>
#include <string>

namespace velloran {

namespace {

constexpr uint32_t selectionGroup = 3;
constexpr uint32_t selectedGuidesLayer = 9;
constexpr uint32_t softSelectedGuidesLayer = 10;
// Weights from here up count as selected, below as soft.
constexpr float selectedWeight = 0.999f;

} // namespace

void DisplayBuilder::buildSelection(const DisplayInputs& inputs, const DisplaySettings& settings) {
    frame_.layers[selectedGuidesLayer].color = settings.selectedGuideColor;
    frame_.layers[softSelectedGuidesLayer].color = settings.softSelectedGuideColor;
    const int segments = detail::guideCurveSegments(settings);
    uint64_t key = hashMix(inputs.guidesVersion);
    key = hashCombine(key, inputs.selectionVersion);
    // Doubling the segments leaves the lowest bit for the switch: 8 segments with guides shown
    // give 17.
    key = hashCombine(key, static_cast<uint64_t>(2 * segments + (settings.showGuides ? 1 : 0)));
    key = hashRawBytes(key, settings.hiddenGroups.data(), settings.hiddenGroups.size());
    if (!groupChanged(selectionGroup, key))
        return;
    DisplayGeometry selected;
    DisplayGeometry soft;
    // selectionWeights is tested before it is called below, as it may be unset.
    if (inputs.hierarchy && settings.showGuides && inputs.selectionWeights) {
        const GuideHierarchy& hierarchy = *inputs.hierarchy;
        const std::set<std::string> hidden = parseNameSet(settings.hiddenGroups);
        // Every level is drawn here, also those the guide layer leaves out.
        for (const auto& [id, weight] : inputs.selectionWeights()) {
            // The selection may name guides the hierarchy does not have; those are skipped. A
            // guide whose group has no record cannot be hidden by name and is drawn.
            const HierarchyGuide* guide = hierarchy.guide(id);
            if (!guide)
                continue;
            if (const GuideGroup* group = hierarchy.group(guide->group);
                group && hidden.count(group->name) > 0)
                continue;
            (weight >= selectedWeight ? selected : soft)
                .addSmoothedPolyline(guide->points, segments);
        }
    }
    selected.overlay = true;
    soft.overlay = true;
    storeLayer(selectedGuidesLayer, std::move(selected));
    storeLayer(softSelectedGuidesLayer, std::move(soft));
}

} // namespace velloran
