/*
 * Walks the strands once and keeps the indices whose feather id suits the mode. A negative id
 * means no feather, so perFeather and off split the strands into two sets that never overlap.
 */
#include "cards/featherModeStrands.h"

#include "cards/detail/channelId.h"
#include "strands/StrandSet.h"

namespace velloran {

std::vector<uint64_t> featherModeStrands(const StrandSet& strands, FeatherMode mode) {
    const uint64_t n = strands.strandCount();
    const std::vector<float>* featherId = strands.strandChannel("featherId");
    std::vector<uint64_t> kept;
    for (uint64_t s = 0; s < n; ++s) {
        const bool feather = detail::strandChannelId(featherId, s) >= 0;
        const bool keep = mode == FeatherMode::perFeather ? feather
                          : mode == FeatherMode::off      ? !feather
                                                          : true;
        if (keep)
            kept.push_back(s);
    }
    return kept;
}

} // namespace velloran
