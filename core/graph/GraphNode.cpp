/*
 * Decides whether a node takes part in an evaluation, keeps its two slot vectors equally long, and
 * clears or replaces its stored result.
 */
#include "graph/GraphNode.h"

namespace velloran {

bool GraphNode::nodeSkipped(bool viewport) const {
    if (bypass)
        return true;
    if (evaluation == EvaluationMode::viewportOnly)
        return !viewport;
    if (evaluation == EvaluationMode::renderOnly)
        return viewport;
    return false;
}

void GraphNode::resizeInputs(std::size_t count) {
    sources.resize(count, 0);
    sourceOutputs.resize(count, 0);
}

void GraphNode::dropResult() {
    hasResult = false;
    cachedOutputs = {};
    inputStamps = {};
    changes = {};
    previewOutputs = {};
    previewSources = {};
    previewIndex = nullptr;
    previewStamp = 0;
    previewPrevStamp = 0;
    previewHash = 0;
    previewPrevHash = 0;
    previousStamp = 0;
    passedThrough = false;
}

void GraphNode::adoptEntry(const CacheEntry& entry, uint64_t key, uint64_t own) {
    cachedKey = key;
    cachedOutputs = entry.cachedOutputs;
    hasResult = true;
    resultStamp = entry.resultStamp;
    inputStamps = entry.inputStamps;
    passedThrough = entry.passedThrough;
    ownKey = own;
    // The entry does not tell which strands differ from the node's earlier result. With
    // previousStamp at 0, Graph::inputChanges and Graph::lastStrandChanges find no earlier stamp
    // to match and answer null, unknown.
    changes.clear();
    previousStamp = 0;
}

} // namespace velloran
