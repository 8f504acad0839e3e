#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

class StrandSet;
struct ClumpCenters;

// Tube regions lie above every painted one: tubeId + 2^23.
constexpr float kTubeRegionBase = 8388608.0f;

// Each strand's region, or none (strands clump across regions).
struct RegionValues {
    // The strands' own channel, when it serves as it is.
    const float* channel = nullptr;
    // Computed values (with tubes in use).
    std::vector<float> computed;

    // The values, one per strand, or null without regions.
    const float* values() const {
        return channel ? channel : (computed.empty() ? nullptr : computed.data());
    }
};

// The channel named regionChannel when it has one value per strand; with tubes in use a
// strand in a tube (tubeId at or above 0) gets tubeId + 2^23 instead, any other its region or
// 0. None under feather grouping.
RegionValues regionValues(const StrandSet& strands, const std::string& regionChannel, bool tubes,
                          bool featherGrouping);

// Hash of the values' bit patterns, in blocks of 4096 strands in parallel; 0 without values.
uint64_t regionHash(const float* values, uint64_t count);

// The region of each centre and whether some centre took its region from the nearest strand.
struct CenterRegions {
    std::vector<float> regions;
    bool fromStrands = false;
};

// A picked centre's region is its strand's; an input centre's its guide's attribute named by
// the channel, or else that of the strand (with points, in previews) rooted nearest its
// anchor. Parallel over the centres.
CenterRegions centerRegions(const ClumpCenters& centers, const float* values,
                            const StrandSet& strands, const std::vector<Vec3f>& rootPositions,
                            const std::string& regionChannel);

} // namespace velloran
