#pragma once

#include "mesh/PointIndex.h"
#include "operators/interpolate/CandidateGrid.h"
#include "operators/interpolate/InterpolateBindSettings.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <span>
#include <vector>

namespace velloran {

struct RegionSplit;

// The guides one root may bind from: element 0 all guides, element r + 1 the guides of region r,
// with its own point index and settings recounted for its guide count.
struct GuideRegion {
    // Guide indices in guide order; empty for element 0 (every guide).
    std::vector<uint32_t> guides;
    std::vector<Vec3f> roots;
    PointIndex index;
    InterpolateBindSettings settings;
    // Built over the roots that bind from this group and need binding.
    CandidateGrid grid;
    // Some root with points binds from this group.
    bool holdsRoots = false;

    uint32_t guideOf(std::size_t i) const { return guides.empty() ? uint32_t(i) : guides[i]; }
};

// Element 0 and one element per region of the split (none without one). A region holding roots
// gets its index and settings; a root of a region without guides binds from element 0, which
// then holds roots too. `holdsRoots` is markRegionRoots' flags (empty without a split).
std::vector<GuideRegion> guideRegions(const std::vector<Vec3f>& guideRoots,
                                      const RegionSplit* split,
                                      const InterpolateBindSettings& settings,
                                      std::span<const uint8_t> holdsRoots);

// The element a root binds from, by its region (-1 none).
std::size_t regionGroupOf(const std::vector<GuideRegion>& regions, int32_t region);

// Per guide of the group: reach times the distance to its kept-th nearest other guide of the
// group, stored in `reach` unless a lone nearest guide is wanted, and with surface fronts the
// front radius (that distance or surfaceLimit, rounded up to an eighth of an octave so small
// reach changes keep the fronts). Leaves both untouched when the group has no more guides than
// it keeps, or for a lone guide without fronts.
void measureReach(const GuideRegion& group, bool withFronts, std::vector<float>& reach,
                  std::vector<float>& frontRadius);

} // namespace velloran
