#pragma once

#include "display/DisplayFrame.h"
#include "display/detail/GeometryRecycler.h"
#include "display/detail/GuideCurveCache.h"
#include "mesh/ScaleMeshCache.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class InstanceSet;
class StrandSet;
struct DisplayGeometry;
struct DisplayInputs;

// What a strand layer's stored geometry was drawn from, so the next store can tell the
// renderer what it may keep.
struct DisplaySourceState {
    uint64_t source = 0; // the strand set's serial; 0: none
    uint64_t sourceKey = 0;
    uint64_t topologyKey = 0;
    bool kept = false;
};

// Turns a session's evaluated outputs into a DisplayFrame of 17 layers in 9 cache groups and
// rebuilds only the groups whose keys changed. Owned by the document; one thread.
class DisplayBuilder {
public:
    // The layers from the table, every key and the line key all-ones, no sources.
    DisplayBuilder();

    // Clears the last build's change flags, runs the group builders in order and returns the
    // frame. Never throws for any inputs; the previous frame stays valid until then.
    const DisplayFrame& build(const DisplayInputs& inputs, const DisplaySettings& settings);

    // Group 2: the guides as overlay curves coloured per guide (layer 7), their tubes as one lit
    // mesh (layer 8) and the frame's guide and clump-centre dots. Group 3: the selected and
    // softly selected guides' curves (layers 9 and 10). Groups 4 and 5: the part lines (layer
    // 11), the flow arrows and the flow field's ticks (layers 12 and 13). Each sets its tints on
    // every call and rebuilds only when its key changes; none throws.
    void buildGuides(const DisplayInputs& inputs, const DisplaySettings& settings);
    void buildSelection(const DisplayInputs& inputs, const DisplaySettings& settings);
    void buildPartsAndFlow(const DisplayInputs& inputs, const DisplaySettings& settings);

    // The next build rebuilds group g (or every group) and uploads its layers whole. g < 9.
    void invalidateGroup(uint32_t g);
    void invalidateAll();

    // Layer i, 0 to 16.
    const DisplayLayer& layer(uint32_t i) const { return frame_.layers[i]; }
    DisplayLayer& layer(uint32_t i) { return frame_.layers[i]; }
    const DisplayFrame& frame() const { return frame_; }

    // For group builders: false when key is group g's stored key; otherwise stores it, marks
    // the group rebuilt and returns true.
    bool groupChanged(uint32_t g, uint64_t key);
    uint64_t groupKey(uint32_t g) const { return groupKeys_[g]; }
    // Stores group g's key without marking the group rebuilt.
    void setGroupKey(uint32_t g, uint64_t key) { groupKeys_[g] = key; }
    // Group 0's key before the colour source and range.
    uint64_t lineKey() const { return lineKey_; }
    void setLineKey(uint64_t key) { lineKey_ = key; }
    const DisplaySourceState& sourceState(uint32_t i) const { return sourceStates_[i]; }

    // Makes the geometry layer i's (shared), drops its colours and changes, marks it changed
    // and forgets its source. The shared form takes geometry already shared (not null).
    void storeLayer(uint32_t i, DisplayGeometry geometry);
    void storeLayer(uint32_t i, std::shared_ptr<const DisplayGeometry> geometry);
    // storeLayer for a layer drawn from StrandLines, telling the renderer what it may keep:
    // an empty geometry with keepWhenEmpty leaves the buffers of a layer that held strands
    // (keepPrevious the first time); lines of the strand set the layer already holds give an
    // empty change list, lines of its successor the session's change list (only when every
    // index is below the strand count), anything else null (a whole upload).
    void storeStrandLayer(uint32_t i, DisplayGeometry geometry, const DisplayInputs& inputs,
                          bool keepWhenEmpty);

    // What group 1 keeps between builds: the scale mesh builder's reusable state (reset
    // whenever a build finds no instances to show) and, while the groom follows a moving scalp,
    // the strands that carry instances, copied once per strand set.
    const ScaleMeshCache& scaleMeshCache() const { return scaleMeshCache_; }
    const std::shared_ptr<const StrandSet>& followedSubset() const { return followedSubset_; }

    // false: every build first drops the geometry and colours of every layer.
    bool keepGeometry = true;

private:
    // Group 1: markers of the placed instances drawn without a mesh (layer 4), the meshes of
    // the others merged (layer 5) and the scale mesh (layer 6). Group 6: the cards as a
    // textured lit surface (layer 14). Group 7: the painted map on the scalp (layer 15). Group 8:
    // the StrandMesh outputs as tubes or ribbons (layer 16). Each sets its tints on every call
    // and rebuilds only when its key changes; none throws of its own.
    void buildInstances(const DisplayInputs& inputs, const DisplaySettings& settings);
    void buildCardLayer(const DisplayInputs& inputs, const DisplaySettings& settings);
    void buildScalpMapLayer(const DisplayInputs& inputs);
    void buildStrandMeshLayer(const DisplayInputs& inputs, const DisplaySettings& settings);
    // Group 1's key part that stays while an earlier placement is still valid.
    uint64_t placementStateOf(const DisplayInputs& inputs,
                              const std::shared_ptr<const InstanceSet>& set);

    DisplayFrame frame_;
    std::array<uint64_t, displayGroupCount> groupKeys_;
    uint64_t lineKey_;
    std::array<DisplaySourceState, displayLayerCount> sourceStates_{};
    // The clump centres last hashed into group 2's key, held so their address is not reused.
    std::shared_ptr<const std::vector<Vec3f>> clumpCenters_;
    uint64_t clumpCentersHash_ = 0;
    // Group 2: the last build's guide curves, reused for the guides that did not move.
    detail::GuideCurveCache guideCurves_;
    detail::GeometryRecycler guideTubes_;
    // Group 1. The sets are held, so an address seen last time is never another set's.
    std::shared_ptr<const InstanceSet> instanceSource_;
    uint64_t placedIdentity_ = 0; // the strands' serial at the last call with instances
    uint64_t placedVersion_ = 0;
    uint64_t placementState_ = 0;
    uint64_t placedWidthKey_ = 0;
    uint64_t placementCounter_ = 0; // placements that could not be kept; only grows
    std::shared_ptr<const StrandSet> followSource_;
    std::shared_ptr<const StrandSet> followedSubset_;
    ScaleMeshCache scaleMeshCache_;
};

} // namespace velloran
