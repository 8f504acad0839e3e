#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

struct GuideSet;

// The clump centres of one evaluation: a guide per clump (its id is the clump's identity, its
// points the axis curve) and, for centres picked among the strands, where they came from.
struct ClumpCenterSet {
    // Null or empty: no clumps.
    std::shared_ptr<const GuideSet> guides;
    // Picked centres: per guide, the strand it was picked as; else empty.
    std::vector<uint64_t> strands;
    // Centres picked by a plan: per guide, its nominal position; else empty.
    std::vector<Vec3f> nominal;
    // The strands' key blocks the plan was looked up by (a constant weight only), else empty.
    std::vector<uint64_t> keyBlocks;
    // The plan came from the node's cache.
    bool cachedPlan = false;
    // The plan was complete (built on the scalp surface with a constant weight of 1 or more).
    bool completePlan = false;
    // Strands filling tubes got centres of their own.
    bool tubes = false;
    // The strands are feather barbs, clumped along their rows.
    bool feathers = false;

    bool empty() const;
};

} // namespace velloran
