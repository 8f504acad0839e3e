#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

// Which regions hold roots with points: entry 0 for a root in no region, entry r + 1 for region
// r; and whether an active root (state 2) lies in no region.
struct RegionPresence {
    std::vector<uint8_t> holdsRoots;
    bool outsideActive = false;
};

// Over the roots whose state is not 0; `rootRegion` empty means no region for any root.
// `regionCount` regions give regionCount + 1 flags.
RegionPresence markRegionRoots(std::span<const uint8_t> rootStates,
                               std::span<const int32_t> rootRegion, std::size_t regionCount);

} // namespace velloran
