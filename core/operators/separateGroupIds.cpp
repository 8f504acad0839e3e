#include "operators/separateGroupIds.h"

#include "operators/stableStrandIds.h"
#include "strands/StrandSet.h"
#include "strands/detail/wholeToInt64.h"

#include <cmath>
#include <cstdint>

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

} // namespace

void separateGroupIds(const StrandSet& a, StrandSet& b) {
    const std::vector<float>* preview = a.strandChannel("_preview");
    for (const char* name : {"clumpId", "braidId", "featherId"}) {
        const std::vector<float>* ours = a.strandChannel(name);
        if (!ours || !b.strandChannel(name))
            continue;
        const float largest = largestGroupId(*ours, preview);
        if (!(largest >= 0.0f))
            continue;
        const auto block = static_cast<int64_t>(stableStrandIdLimit);
        const auto offset =
            static_cast<float>((detail::wholeToInt64(std::trunc(largest)) / block + 1) * block);
        for (float& value : *b.mutableStrandChannel(name))
            if (value >= 0.0f)
                value += offset;
    }
}

} // namespace velloran
