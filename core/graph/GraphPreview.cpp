/*
 * Hands out node outputs without their preview strands and tells which strands changed between two
 * result stamps. applyPreview, when asked to remember, records on the node the subset it returned,
 * its index map, its layout hash and the stamp it belongs to. lastStrandChanges later uses that
 * record to turn strand numbers of the full set into numbers of the subset, so it depends on
 * applyPreview having run for the current result. A null answer means the changes are unknown,
 * which differs from noStrandChanges().
 */
#include "graph/Graph.h"

#include "graph/previewStrands.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

bool carriesPreviewChannel(const PortValue& value) {
    const auto strands = sharedInput<StrandSet>(value);
    return strands && strands->strandChannel("_preview") != nullptr;
}

// Whether the node's remembered preview was made from exactly these outputs.
bool previewIsCurrent(const GraphNode& node, const std::vector<PortValue>& outputs) {
    if (!node.hasResult || node.cachedOutputs.size() != outputs.size() ||
        node.previewSources.size() != outputs.size())
        return false;
    // The sources are weak, so a remembered set that has been freed locks to null and cannot match
    // a new set that happens to sit at the same address.
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (node.previewSources[i].lock() != sharedInput<StrandSet>(outputs[i]))
            return false;
    return true;
}

// Identifies which strands the subset leaves out, so two subsets can be told to share their
// index space.
uint64_t previewLayoutHash(const std::vector<int32_t>& index) {
    // The size and the left-out positions enter the hash, not the new indices: {0, -1, 1} mixes in
    // size 3 and position 1.
    uint64_t h = hashMix(index.size());
    for (std::size_t j = 0; j < index.size(); ++j)
        if (index[j] == -1)
            h = hashCombine(h, uint64_t{j});
    return h;
}

} // namespace

std::shared_ptr<const StrandChanges> Graph::inputChanges(const GraphNode& node, std::size_t slot,
                                                         const GraphNode& source) {
    if (slot >= node.inputStamps.size() || node.inputStamps[slot] == 0 || !source.hasResult)
        return nullptr;
    const uint64_t seen = node.inputStamps[slot];
    if (seen == source.resultStamp)
        return noStrandChanges();
    // Changes are kept for one step only. If the source went from stamp 7 to 9, a node that last
    // saw 7 gets the recorded changes, and one that saw 5 gets null.
    if (seen == source.previousStamp) {
        const uint64_t output = slot < node.sourceOutputs.size() ? node.sourceOutputs[slot] : 0;
        return output < source.changes.size() ? source.changes[output] : nullptr;
    }
    return nullptr;
}

std::vector<PortValue> Graph::applyPreview(uint32_t id, const std::vector<PortValue>& outputs,
                                           bool remember) {
    if (std::none_of(outputs.begin(), outputs.end(), carriesPreviewChannel))
        return outputs;
    GraphNode& n = node(id);
    if (remember && previewIsCurrent(n, outputs))
        return n.previewOutputs;

    std::vector<PortValue> preview = outputs;
    for (PortValue& value : preview)
        if (auto strands = sharedInput<StrandSet>(value))
            value = withoutPreviewStrands(std::move(strands));
    if (!remember)
        return preview;

    n.previewOutputs = preview;
    n.previewSources.clear();
    for (const PortValue& value : outputs)
        n.previewSources.push_back(sharedInput<StrandSet>(value));
    n.previewIndex = nullptr;
    uint64_t hash = 0;
    // Only the first output gets an index map, because lastStrandChanges reports on changes[0]
    // alone.
    if (const auto first = outputs.empty() ? nullptr : sharedInput<StrandSet>(outputs[0])) {
        std::vector<int32_t> index = outputIndexMap(*first);
        if (!index.empty()) {
            hash = previewLayoutHash(index);
            n.previewIndex = std::make_shared<const std::vector<int32_t>>(std::move(index));
        }
    }
    // Remembering again under the same stamp must not shift the previous values, or the hash of
    // the older result would be lost and lastStrandChanges would compare a layout with itself.
    if (n.previewStamp != n.resultStamp) {
        n.previewPrevStamp = n.previewStamp;
        n.previewPrevHash = n.previewHash;
    }
    n.previewStamp = n.resultStamp;
    n.previewHash = hash;
    return preview;
}

std::shared_ptr<const StrandChanges> Graph::lastStrandChanges(uint32_t id, uint64_t sinceStamp,
                                                              bool fullSet) const {
    const GraphNode& n = nodeConst(id);
    if (sinceStamp == 0 || !n.hasResult)
        return nullptr;
    if (sinceStamp == n.resultStamp)
        return noStrandChanges();
    std::shared_ptr<const StrandChanges> c =
        sinceStamp == n.previousStamp && !n.changes.empty() ? n.changes[0] : nullptr;
    if (fullSet || !c || n.cachedOutputs.empty() || !carriesPreviewChannel(n.cachedOutputs[0]))
        return c;

    // The caller sees the preview subset: its indices hold only while the subset kept its
    // layout between the two results.
    if (n.previewStamp != n.resultStamp || n.previewPrevStamp != sinceStamp ||
        n.previewHash != n.previewPrevHash)
        return nullptr;
    // A hash of 0 means no index was recorded, so the numbers already fit, and a change of all
    // strands has no numbers to translate.
    if (n.previewHash == 0 || c->all)
        return c;
    if (!n.previewIndex)
        return nullptr;
    const std::vector<int32_t>& index = *n.previewIndex;
    std::vector<uint32_t> mapped;
    mapped.reserve(c->strands.size());
    // With index {0, -1, 1} and changed strands 1 and 2, the result is {1}: strand 1 is not in the
    // subset and strand 2 is its strand 1.
    for (const uint32_t strand : c->strands)
        if (strand < index.size() && index[strand] != -1)
            mapped.push_back(static_cast<uint32_t>(index[strand]));
    return std::make_shared<const StrandChanges>(std::move(mapped));
}

} // namespace velloran
