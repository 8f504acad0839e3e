#include "operators/separateGroupIds.h"

#include "graph/GraphError.h"
#include "operators/groupIdBlock.h"
#include "strands/StrandSet.h"

#include <string>
#include <vector>

namespace velloran {

namespace {

// Past 2^24 a float channel no longer holds every whole number, so neighbouring groups of b
// would fall onto one id.
constexpr double exactFloatLimit = 16777216.0;

void requireExactAfterMove(const std::vector<float>& theirs, double offset, const char* name) {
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
    double offsets[std::size(groupChannels)] = {};
    // Every channel is checked before any moves, so a refused join leaves b as it was.
    for (std::size_t c = 0; c < std::size(groupChannels); ++c) {
        const std::vector<float>* ours = a.strandChannel(groupChannels[c]);
        const std::vector<float>* theirs = b.strandChannel(groupChannels[c]);
        if (!ours || !theirs)
            continue;
        offsets[c] = groupIdBlockAbove(*ours, preview);
        if (offsets[c] > 0.0)
            requireExactAfterMove(*theirs, offsets[c], groupChannels[c]);
    }
    for (std::size_t c = 0; c < std::size(groupChannels); ++c) {
        if (!(offsets[c] > 0.0))
            continue;
        const auto offset = static_cast<float>(offsets[c]);
        for (float& value : *b.mutableStrandChannel(groupChannels[c]))
            if (value >= 0.0f)
                value += offset;
    }
}

} // namespace velloran
