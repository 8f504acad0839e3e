/*
 * Small checks on the environment and a strand set that decide between partial and full texel
 * uploads.
 */
#include "app/lookdev/partialUploadChecks.h"

#include "app/lookdev/HairBuffers.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <cstdlib>
#include <string_view>

namespace velloran::app {

bool partialUploadsEnabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("VELLORAN_APP_PARTIAL_UPLOADS");
        return !(value && std::string_view(value) == "0");
    }();
    return enabled;
}

uint64_t hairTopologyHash(const StrandSet& strands) {
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    if (offsets.empty())
        return 0;
    // Only the strand layout enters the hash: moving points leaves it unchanged, while a different
    // point count in a strand shifts the offsets.
    return strands.strandCount() ^ hashBytes(offsets.data(), offsets.size() * sizeof(uint64_t));
}

bool hairHasColor(const StrandSet& strands) {
    return HairChannels(strands, nullptr).needsColorTexels();
}

} // namespace velloran::app
