#pragma once

#include "graph/PortValue.h"
#include "graph/StrandResolution.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace velloran {

// The memo of one evaluation pass, empty at its start: every key computed in the pass (its key
// set is also the set of nodes the pass visited) and the strand resolutions of the pass.
struct EvaluationPass {
    // Content key of each node.
    std::map<uint32_t, uint64_t> keys;
    // Each node's own key: its content key without the keys of its inputs.
    std::map<uint32_t, uint64_t> ownKeys;
    // Empty when the caller's context fixes the segments.
    std::map<uint32_t, StrandResolution> resolutions;
    // EvalContext::hash of the pass's context, once computed: every key starts from it.
    std::optional<uint64_t> contextHash;
    // Nodes whose key assumed that a bypassed node upstream passes a value on before anyone
    // knew what its first input holds; they are keyed again once it is known.
    std::set<uint32_t> guessedKeys;
};

// What stands in for the held results during a pass with caching off: outputs are kept only
// until their last reader has run.
struct TransientResults {
    // How many input slots of the nodes still to run read each node.
    std::map<uint32_t, int> useCounts;
    std::map<uint32_t, std::vector<PortValue>> results;
};

} // namespace velloran
