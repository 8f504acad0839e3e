#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class PointIndex;
class ScalpMesh;
class StrandSet;
struct CenterWeight;

// Where a Clump's centres lie before randomness moves them: evenly spread strands picked by
// dart throwing. Immutable once made, shared read-only between evaluations.
struct CenterPlan {
    // The even centres' strand indices, in the order they were accepted.
    std::vector<uint64_t> centers;
    // Each even centre's strand id: the clump's identity.
    std::vector<uint64_t> ids;
    // Each even centre's root position.
    std::vector<Vec3f> positions;
    // Each centre's random offset, at most one spacing long.
    std::vector<Vec3f> offsets;
    // The eligible strands that pass the weight test (all of them when not weighted).
    std::vector<uint64_t> allowed;
    // Over the root positions of `allowed`, in its order.
    std::shared_ptr<const PointIndex> allowedIndex;
    // Built on the scalp surface with a constant weight of 1 or more.
    bool complete = false;
    // The spacing used; 0 for an empty plan.
    float spacing = 0.0f;
};

// Plans the centres among the strands: `count` of them over the scalp's area (or the roots'
// box without a usable scalp), snapped to a grid of 230 steps per decade relative to the groom
// scale, or `size` apart when that is a finite number above 0. Empty without strands, or when
// count is 0 and size is not a finite number above 0. Strands below 0.5 in "_preview" take no
// part; eligible are those of at least 2 points. The result does not depend on the thread
// count.
std::shared_ptr<const CenterPlan> planCenters(const StrandSet& strands, const ScalpMesh* scalp,
                                              int64_t count, float size, const CenterWeight& weight,
                                              uint64_t seed, double groomScale);

} // namespace velloran
