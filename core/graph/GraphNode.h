#pragma once

#include "graph/EvaluationMode.h"
#include "graph/Operator.h"
#include "graph/ParamOverride.h"
#include "graph/PortValue.h"
#include "graph/StrandChanges.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class StrandSet;

// A node result taken over from another graph for one evaluation pass.
struct CacheEntry {
    std::vector<PortValue> cachedOutputs;
    uint64_t resultStamp = 0;
    std::vector<uint64_t> inputStamps;
    bool passedThrough = false;
};

// One node of a graph: its operator, its input slots (the operator's inputs, then one per
// exposed parameter) with their sources, the drives of its parameters, its flags and its stored
// result with the bookkeeping that lets evaluation reuse it or start from it.
struct GraphNode {
    // Never null.
    std::unique_ptr<Operator> op;
    // Per input slot, the id of the node feeding it; 0 not connected.
    std::vector<uint32_t> sources;
    // Per input slot, the output index of the feeding node; as long as sources.
    std::vector<uint64_t> sourceOutputs;
    // Some connection has taken this node as its source. Never cleared, so it may outlive the
    // connection; while false no connection into this node can close a cycle.
    bool feedsOthers = false;
    // Parameters exposed as extra input ports, in slot order.
    std::vector<std::string> exposedParams;
    // Parameters keyed by named controls: parameter name to its control names.
    std::map<std::string, std::vector<std::string>> paramControls;
    // What the controls and the fed ports last wrote into parameters.
    std::map<std::string, ParamOverride> controlOverrides;
    std::map<std::string, ParamOverride> inputOverrides;
    // The parameters were last fed a value that changes over time.
    bool timeVarying = false;
    bool bypass = false;
    EvaluationMode evaluation = EvaluationMode::always;
    // The node's name in its description; may be empty.
    std::string name;

    // --- The stored result ---
    // The content key it was computed under.
    uint64_t cachedKey = 0;
    bool hasResult = false;
    // One value per output port.
    std::vector<PortValue> cachedOutputs;
    // Serial of the stored result, from one process-wide counter; a new serial whenever the
    // outputs change.
    uint64_t resultStamp = 0;
    // The own key recorded with the result.
    uint64_t ownKey = 0;
    // The resultStamp of each input value the result was computed from, one per slot.
    std::vector<uint64_t> inputStamps;
    // Per output, which strands the last evaluation changed (from previousStamp to
    // resultStamp); null unknown.
    std::vector<std::shared_ptr<const StrandChanges>> changes;
    // The serial held before the current result; 0 none.
    uint64_t previousStamp = 0;
    // The outputs are the first input passed through unchanged.
    bool passedThrough = false;
    // Epoch of the last pass that computed the node's key.
    uint64_t lastUsedEpoch = 0;

    // --- The outputs as last returned after the preview step ---
    std::vector<PortValue> previewOutputs;
    // Per preview output, the stored strands it was made from.
    std::vector<std::weak_ptr<const StrandSet>> previewSources;
    // Per strand of the full first output, its index in the preview subset or -1; null none.
    std::shared_ptr<const std::vector<int32_t>> previewIndex;
    // The resultStamp the preview data was made for, and the layout hash of its subset (0
    // without an index); each with its value before the last change of stamp.
    uint64_t previewStamp = 0;
    uint64_t previewPrevStamp = 0;
    uint64_t previewHash = 0;
    uint64_t previewPrevHash = 0;

    // Whether the node takes no part in an evaluation for the viewport (true) or a render:
    // bypassed, viewport-only in a render or render-only in the viewport.
    bool nodeSkipped(bool viewport) const;

    // Cuts or grows both slot vectors to `count`; new slots are unconnected.
    void resizeInputs(std::size_t count);

    // Forgets the stored result and its preview; key, stamp, own key and epoch keep their
    // values but mean nothing until a result is stored again.
    void dropResult();

    // Takes an adopted result under this key and own key; its changes are unknown.
    void adoptEntry(const CacheEntry& entry, uint64_t key, uint64_t own);
};

} // namespace velloran
