/*
 * Copies region numbers into a float channel in parallel, stopping at the shorter array; strands
 * past the end of rootRegion stay as addStrandChannel set them up.
 */
#include "operators/interpolate/writeRegionChannel.h"

#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>

namespace velloran {

void writeRegionChannel(StrandSet& strands, const std::string& channel,
                        std::span<const int32_t> rootRegion) {
    std::vector<float>& values = strands.addStrandChannel(channel, -1.0f);
    const std::size_t count = std::min(values.size(), rootRegion.size());
    parallelFor(
        0, count, [&](std::size_t i) { values[i] = float(rootRegion[i]); }, 4096);
}

} // namespace velloran
