#pragma once

#include "display/DisplayFrame.h"

#include <array>
#include <cstdint>

namespace velloran {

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
    // and forgets its source.
    void storeLayer(uint32_t i, DisplayGeometry geometry);
    // storeLayer for a layer drawn from StrandLines, telling the renderer what it may keep:
    // an empty geometry with keepWhenEmpty leaves the buffers of a layer that held strands
    // (keepPrevious the first time); lines of the strand set the layer already holds give an
    // empty change list, lines of its successor the session's change list (only when every
    // index is below the strand count), anything else null (a whole upload).
    void storeStrandLayer(uint32_t i, DisplayGeometry geometry, const DisplayInputs& inputs,
                          bool keepWhenEmpty);

    // false: every build first drops the geometry and colours of every layer.
    bool keepGeometry = true;

private:
    DisplayFrame frame_;
    std::array<uint64_t, displayGroupCount> groupKeys_;
    uint64_t lineKey_;
    std::array<DisplaySourceState, displayLayerCount> sourceStates_{};
};

} // namespace velloran
