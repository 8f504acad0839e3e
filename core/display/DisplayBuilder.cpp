/*
 * Keeps one DisplayFrame and updates it from a session's outputs, group by group. build clears the
 * last change flags and runs the group builders; each sets a key through groupChanged and stores
 * new geometry only when that key differs. Strand layers go through storeStrandLayer, which also
 * remembers the strand set they came from, so that the next store can hand the renderer a list of
 * changed strands instead of a whole upload.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/StrandLines.h"
#include "display/buildStrandGroup.h"
#include "graph/StrandChanges.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

// Marks a group or the line key as not built, so that the next comparison with a real key fails
// and forces a rebuild.
constexpr uint64_t noKey = ~uint64_t{0};

// The session's change list when the renderer can apply it to what it holds: a list, and
// every index inside the new set (a stale list would rewrite past the buffers).
std::shared_ptr<const StrandChanges>
applicableChanges(const std::shared_ptr<const StrandChanges>& changes, uint64_t strandCount) {
    // Null asks for a whole upload. An empty list is different: it passes the check below and
    // means that nothing changed.
    if (!changes || changes->all)
        return nullptr;
    const bool inside = std::all_of(changes->strands.begin(), changes->strands.end(),
                                    [&](uint32_t s) { return s < strandCount; });
    return inside ? changes : nullptr;
}

} // namespace

DisplayBuilder::DisplayBuilder() : lineKey_(noKey) {
    for (uint32_t i = 0; i < displayLayerCount; ++i) {
        DisplayLayer& l = frame_.layers[i];
        l.id = i;
        l.group = displayLayerTable[i].group;
        l.name = displayLayerTable[i].name;
    }
    groupKeys_.fill(noKey);
}

const DisplayFrame& DisplayBuilder::build(const DisplayInputs& inputs,
                                          const DisplaySettings& settings) {
    frame_.groupRebuilt.fill(false);
    for (DisplayLayer& l : frame_.layers) {
        l.keepPrevious = false;
        l.geometryChanged = false;
        l.colorsChanged = false;
        l.changes.reset();
        // Drops only the geometry and colours; vertexCount and hasContent keep describing the last
        // stored geometry.
        if (!keepGeometry) {
            l.geometry.reset();
            l.colors.reset();
        }
    }
    buildStrandGroup(*this, inputs, settings);
    buildInstances(inputs, settings);
    buildGuides(inputs, settings);
    buildSelection(inputs, settings);
    buildPartsAndFlow(inputs, settings);
    buildCardLayer(inputs, settings);
    buildStrandMeshLayer(inputs, settings);
    buildScalpMapLayer(inputs);
    return frame_;
}

// Clearing the sources matters as much as the key: with a source left, the rebuilt layer could be
// sent as a change list instead of whole.
void DisplayBuilder::invalidateGroup(uint32_t g) {
    groupKeys_[g] = noKey;
    for (uint32_t i = 0; i < displayLayerCount; ++i)
        if (displayLayerTable[i].group == g)
            sourceStates_[i] = {};
    if (g == 0)
        lineKey_ = noKey;
}

void DisplayBuilder::invalidateAll() {
    for (uint32_t g = 0; g < displayGroupCount; ++g)
        invalidateGroup(g);
}

// Has a side effect: it stores the key, so a second call with the same key returns false. A
// builder must act on the first answer.
bool DisplayBuilder::groupChanged(uint32_t g, uint64_t key) {
    if (groupKeys_[g] == key)
        return false;
    groupKeys_[g] = key;
    frame_.groupRebuilt[g] = true;
    return true;
}

void DisplayBuilder::storeLayer(uint32_t i, DisplayGeometry geometry) {
    storeLayer(i, std::make_shared<const DisplayGeometry>(std::move(geometry)));
}

void DisplayBuilder::storeLayer(uint32_t i, std::shared_ptr<const DisplayGeometry> geometry) {
    DisplayLayer& l = frame_.layers[i];
    l.vertexCount = geometry->vertexCount();
    l.hasContent = !geometry->isEmpty();
    l.geometry = std::move(geometry);
    l.colors.reset();
    l.geometryChanged = true;
    l.changes.reset();
    l.keepPrevious = false;
    // Resets the source too, so storeStrandLayer has to put its own state back after each call.
    sourceStates_[i] = {};
}

void DisplayBuilder::storeStrandLayer(uint32_t i, DisplayGeometry geometry,
                                      const DisplayInputs& inputs, bool keepWhenEmpty) {
    DisplaySourceState& state = sourceStates_[i];
    // The strands vanished for now, but the renderer still holds their buffers. The first such
    // call stores the empty geometry, asks to keep those buffers and restores the saved source;
    // later ones change nothing. When the same strands return, the source still matches and an
    // empty change list is enough.
    if (geometry.isEmpty() && keepWhenEmpty && state.source != 0) {
        if (!state.kept) {
            const DisplaySourceState held = state;
            storeLayer(i, std::move(geometry));
            frame_.layers[i].keepPrevious = true;
            state = held;
            state.kept = true;
        }
        return;
    }
    // Shares ownership of the lines, which are still needed after geometry has been moved away.
    const std::shared_ptr<const StrandLines> lines = geometry.lines;
    if (!lines || !lines->strands || inputs.strandsIdentity == 0) {
        storeLayer(i, std::move(geometry));
        return;
    }
    const uint64_t scalpKey = lines->lit && lines->scalp ? lines->scalp->contentKey() : 0;
    // Lit adds 1 and colours add 4, so the four combinations give 1, 2, 5 and 6 and can't be
    // confused. The scalp counts only for lit lines.
    const uint64_t sourceKey =
        hashCombine(uint64_t{1} + (lines->lit ? 1 : 0) + (lines->colors ? 4 : 0), scalpKey);
    std::shared_ptr<const StrandChanges> changes;
    // A partial update needs buffers of the same layout: the same source key and the same
    // topology. Otherwise changes stays null.
    if (state.source != 0 && state.sourceKey == sourceKey &&
        state.topologyKey == lines->topologyKey) {
        if (state.source == inputs.strandsIdentity)
            changes = noStrandChanges();
        else if (state.source == inputs.previousStrandsIdentity)
            changes = applicableChanges(inputs.strandChanges, lines->strands->strandCount());
    }
    const uint64_t topology = lines->topologyKey;
    storeLayer(i, std::move(geometry));
    // Must follow storeLayer, which clears both the changes and the source state.
    frame_.layers[i].changes = std::move(changes);
    state = {inputs.strandsIdentity, sourceKey, topology, false};
}

} // namespace velloran
