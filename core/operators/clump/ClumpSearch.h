#pragma once

#include "guides/PartLines.h"
#include "mesh/PointIndex.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace velloran {

class StrandSet;
struct ClumpCenters;

// A strand that joins no clump.
constexpr uint32_t kNoClump = std::numeric_limits<uint32_t>::max();

// What decides which clump a strand joins.
struct SearchSetup {
    const StrandSet& strands;
    const ClumpCenters& centers;
    // Barbs join the nearest centre of their own feather and side.
    bool featherGrouping = false;
    // Per strand its region and per centre its region, or null: strands join centres of their
    // own region only.
    const float* regionValues = nullptr;
    const std::vector<float>* centerRegions = nullptr;
    // Strands never join a centre across a part line.
    const PartLines* parts = nullptr;
    // Per centre, its nearest part line (with parts).
    const std::vector<PartHit>* centerParts = nullptr;
};

// The nearest-centre search of one evaluation, built once and then queried from many threads.
class ClumpSearch {
public:
    explicit ClumpSearch(const SearchSetup& setup);

    // The centre strand i joins, or kNoClump: none for a strand without points, a shaft, a
    // barb of no centre's feather, or a strand whose region (NaN, or without a centre) has no
    // centre. `root` is the strand's root position.
    uint32_t assign(uint64_t i, const Vec3f& root) const;

private:
    struct Group {
        std::vector<uint32_t> centers;
        PointIndex index;
    };

    uint32_t nearestIn(const Group& group, const Vec3f& root) const;

    SearchSetup setup_;
    const float* featherIds_ = nullptr;
    const float* sides_ = nullptr;
    const float* shafts_ = nullptr;
    std::map<std::pair<int64_t, int64_t>, Group> feathers_;
    std::map<float, Group> regions_;
    Group all_;
};

} // namespace velloran
