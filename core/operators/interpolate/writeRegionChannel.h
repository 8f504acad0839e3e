#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velloran {

class StrandSet;

// Adds the per-strand channel (default -1) and stores every strand's region number in it.
void writeRegionChannel(StrandSet& strands, const std::string& channel,
                        std::span<const int32_t> rootRegion);

} // namespace velloran
