/*
 * Sorts strands by one optional float channel and derives index lists, index maps and reduced sets
 * from it. The channel's values are compared with two fixed thresholds, and a null channel pointer
 * takes the ordinary-strands path. The last two functions work on shared sets: one strips the
 * channel, the other recognises a set that differs only by that stripping.
 */
#include "graph/previewStrands.h"

#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {

namespace {

const char* const previewChannel = "_preview";
constexpr float shown = 0.5f;
constexpr float previewOnly = 1.5f;

} // namespace

std::vector<uint64_t> shownStrandIndices(const StrandSet& strands) {
    const std::vector<float>* values = strands.strandChannel(previewChannel);
    std::vector<uint64_t> indices;
    indices.reserve(values ? values->size() : strands.strandCount());
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (!values || (*values)[i] >= shown)
            indices.push_back(i);
    return indices;
}

bool hasPreviewOnlyStrands(const StrandSet& strands) {
    const std::vector<float>* values = strands.strandChannel(previewChannel);
    return values != nullptr &&
           std::any_of(values->begin(), values->end(), [](float v) { return v >= previewOnly; });
}

std::vector<int32_t> outputIndexMap(const StrandSet& strands) {
    if (!hasPreviewOnlyStrands(strands))
        return {};
    const std::vector<float>& values = *strands.strandChannel(previewChannel);
    // Values 1, 2, 0 give the map 0, -1, 1: the strand at 0 is hidden in the preview but still
    // belongs to the output, so it takes an index.
    std::vector<int32_t> map(values.size(), -1);
    int32_t next = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] < previewOnly)
            map[i] = next++;
    return map;
}

bool lostPreviewChannel(const std::shared_ptr<const StrandSet>& before,
                        const std::shared_ptr<const StrandSet>& after) {
    if (!before || !after)
        return false;
    if (before == after)
        return true;
    // Compares the addresses of the ids and points storage, not their contents, so the test stays
    // cheap on large sets. An equal copy held in separate storage does not match.
    return before->strandCount() == after->strandCount() &&
           before->pointCount() == after->pointCount() && &before->ids.get() == &after->ids.get() &&
           &before->points.get() == &after->points.get() &&
           before->strandChannel(previewChannel) != nullptr &&
           after->strandChannel(previewChannel) == nullptr;
}

std::shared_ptr<const StrandSet> withoutPreviewStrands(std::shared_ptr<const StrandSet> strands) {
    if (!strands || strands->strandChannel(previewChannel) == nullptr)
        return strands;
    std::shared_ptr<StrandSet> out;
    if (hasPreviewOnlyStrands(*strands)) {
        const std::vector<float>& values = *strands->strandChannel(previewChannel);
        std::vector<uint64_t> kept;
        kept.reserve(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] < previewOnly)
                kept.push_back(i);
        out = std::make_shared<StrandSet>(strands->subset(kept));
    } else {
        // Copying the set leaves the input, which others may hold, untouched by the erase below.
        out = std::make_shared<StrandSet>(*strands);
    }
    out->strandChannels.erase(previewChannel);
    return out;
}

} // namespace velloran
