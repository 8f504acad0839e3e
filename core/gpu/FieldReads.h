#pragma once

#include "gpu/LookChain.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
struct MapRef;
} // namespace velloran

namespace velloran::gpu {

// What one mapped param's field reads of the steps before its node.
struct FieldReads {
    const MapRef* source = nullptr; // the map it reads through; null when it reads no channel
    bool changed = false;
    bool readsStrands = false;
    bool readsInfluence = false;
    std::string channel; // the influence channel it reads
    bool strandChannelRewritten = false;
    bool pointChannelRewritten = false;
    bool wetLevelWrites = false;
    bool tieWrites = false;
    int64_t tieStep = -1;
    bool lost = false;
};

// The summary for a param mapped by `map` (null for a field node, which reads no channel of
// the run) whose field reads the strands as `readsStrands` says.
FieldReads fieldReads(const GraphDocument& doc, const std::vector<LookStep>& steps,
                      std::size_t stepIndex, const MapRef* map, bool readsStrands);

// Applies the per-step channel rules of one channel to the summary.
void visitChannel(const GraphDocument& doc, const std::vector<LookStep>& steps,
                  std::size_t stepIndex, const std::string& channel, FieldReads& reads);

// Whether the per-strand channel reaches the step unchanged (Clump rewrites, and Interpolate
// unless forbidden, count as kept).
bool channelKept(const GraphDocument& doc, const std::vector<LookStep>& steps,
                 std::size_t stepIndex, const std::string& channel, bool interpolateForbidden);

} // namespace velloran::gpu
