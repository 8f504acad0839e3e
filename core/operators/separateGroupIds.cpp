#include "operators/separateGroupIds.h"

#include "graph/GraphError.h"
#include "operators/stableStrandIds.h"
#include "strands/StrandSet.h"
#include "strands/detail/wholeToInt64.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

namespace {

// The largest floor of a's values, -1 when there is none at or above it.
float largestGroupId(const std::vector<float>& values, const std::vector<float>* preview) {
    float largest = -1.0f;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (preview && i < preview->size() && !((*preview)[i] >= 0.5f))
            continue;
        const float id = std::floor(values[i]);
        if (id > largest)
            largest = id;
    }
    return largest;
}

// Past 2^24 a float channel no longer holds every whole number, so neighbouring groups of b
// would fall onto one id.
constexpr double exactFloatLimit = 16777216.0;

// The amount b's ids of this channel move by, 0 when they stay.
float groupIdOffset(const std::vector<float>& ours, const std::vector<float>* preview) {
    const float largest = largestGroupId(ours, preview);
    if (!(largest >= 0.0f))
        return 0.0f;
    const auto block = static_cast<int64_t>(stableStrandIdLimit);
    return static_cast<float>((detail::wholeToInt64(std::trunc(largest)) / block + 1) * block);
}

void requireExactAfterMove(const std::vector<float>& theirs, float offset, const char* name) {
    for (const float value : theirs)
        if (value >= 0.0f && static_cast<double>(value) + offset > exactFloatLimit)
            throw GraphError(std::string("group ids: '") + name +
                             "' would pass 16777216, where a channel no longer holds them "
                             "exactly: merge the sets in pairs, not one after another");
}

constexpr const char* groupChannels[] = {"clumpId", "braidId", "featherId"};

} // namespace

void separateGroupIds(const StrandSet& a, StrandSet& b) {
    const std::vector<float>* preview = a.strandChannel("_preview");
    float offsets[std::size(groupChannels)] = {};
    // Every channel is checked before any moves, so a refused join leaves b as it was.
    for (std::size_t c = 0; c < std::size(groupChannels); ++c) {
        const std::vector<float>* ours = a.strandChannel(groupChannels[c]);
        const std::vector<float>* theirs = b.strandChannel(groupChannels[c]);
        if (!ours || !theirs)
            continue;
        offsets[c] = groupIdOffset(*ours, preview);
        if (offsets[c] > 0.0f)
            requireExactAfterMove(*theirs, offsets[c], groupChannels[c]);
    }
    for (std::size_t c = 0; c < std::size(groupChannels); ++c) {
        if (!(offsets[c] > 0.0f))
            continue;
        for (float& value : *b.mutableStrandChannel(groupChannels[c]))
            if (value >= 0.0f)
                value += offsets[c];
    }
}

} // namespace velloran
