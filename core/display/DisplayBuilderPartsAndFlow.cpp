/*
 * Fills the part lines and the flow layers, two groups with separate keys, so that a change to one
 * does not rebuild the other. Tints are written on each build and stay out of the keys.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/addPolylines.h"
#include "display/flowArrowLines.h"
#include "guides/FlowField.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

namespace velloran {

namespace {

constexpr uint32_t partsGroup = 4;
constexpr uint32_t flowGroup = 5;
constexpr uint32_t partLinesLayer = 11;
constexpr uint32_t flowArrowsLayer = 12;
constexpr uint32_t flowFieldLayer = 13;

} // namespace

void DisplayBuilder::buildPartsAndFlow(const DisplayInputs& inputs,
                                       const DisplaySettings& settings) {
    frame_.layers[partLinesLayer].color = settings.partColor;
    const uint64_t partsKey = hashCombine(inputs.parts ? inputs.parts->contentKey : uint64_t{0},
                                          uint64_t{settings.showGuides ? 1u : 0u});
    // A block rather than an early return, because the flow group below must be checked even when
    // the parts are unchanged.
    if (groupChanged(partsGroup, partsKey)) {
        DisplayGeometry parts;
        // Part lines follow the showGuides switch, which is why it is folded into their key.
        if (inputs.parts && settings.showGuides)
            addPolylines(parts, *inputs.parts);
        parts.overlay = true;
        storeLayer(partLinesLayer, std::move(parts));
    }
    frame_.layers[flowArrowsLayer].color = settings.flowArrowColor;
    frame_.layers[flowFieldLayer].color = settings.flowFieldColor;
    // Missing flow or scalp counts as 0, so the key changes when either appears or goes away.
    uint64_t flowKey = hashCombine(inputs.flow ? inputs.flow->key() : uint64_t{0},
                                   inputs.scalp ? inputs.scalp->contentKey() : uint64_t{0});
    flowKey = hashCombine(flowKey, uint64_t{settings.showFlow ? 1u : 0u});
    if (!groupChanged(flowGroup, flowKey))
        return;
    DisplayGeometry arrows;
    DisplayGeometry field;
    // Arrows need both the flow and a scalp with points. Otherwise both geometries are stored
    // empty, which clears what was drawn before.
    if (inputs.flow && inputs.scalp && !inputs.scalp->points().empty() && settings.showFlow)
        flowArrowLines(*inputs.flow, *inputs.scalp, arrows, field);
    arrows.overlay = true;
    field.overlay = true;
    storeLayer(flowArrowsLayer, std::move(arrows));
    storeLayer(flowFieldLayer, std::move(field));
}

} // namespace velloran
