#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velloran {

struct RegionSource;

// The regions the guides' root colours form, and the region of every guide and strand (-1 for
// none).
struct RegionSplit {
    std::vector<Vec3f> regionColours;
    std::vector<int32_t> guideRegion;
    // Shared with an earlier split of as many strands and the same region colours.
    std::shared_ptr<const std::vector<int32_t>> rootRegion;
};

// Clusters the colours under the guide roots into regions (soft paint between two regions joins
// one of them) and gives every guide and strand root its region.
std::shared_ptr<const RegionSplit> buildRegionSplit(const RegionSource& source,
                                                    std::span<const StrandRoot> guideLocations,
                                                    const RegionSplit* previous);

// Whether both splits give every strand the same region (the same shared data, or equal data).
bool sameRegionSplit(const RegionSplit& a, const RegionSplit& b);

} // namespace velloran
