#pragma once

#include "operators/clump/ClumpCenters.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class Operator;
class StrandSet;

// How a Clump node clumped the strands it produced, for the GPU preview, the session and Wet.
struct ClumpPlan {
    // Per centre its axis, 32 points from the root.
    std::vector<ClumpAxis> axes;
    // Per centre the scalp's normal at its root; zero off the scalp.
    std::vector<Vec3f> normals;
    // Per strand its centre, or 0xFFFFFFFF for none.
    std::shared_ptr<const std::vector<uint32_t>> assignment;
    // Per centre its index in the node's centre set.
    std::vector<uint64_t> guideIndices;
    // The centre strands when they came from a complete plan without tubes, else empty.
    std::vector<uint64_t> completeCenters;
    // Per centre its axis strand ("inputPoints", 0xFFFFFFFF for none), else empty.
    std::vector<uint32_t> axisStrands;
    // Per centre the 64-bit id of its guide: the clump's identity.
    std::vector<uint64_t> centerIds;
    // Per centre where the nearest-centre searches placed it.
    std::vector<Vec3f> anchors;
    // Per centre its strand when the centres were picked among the strands, else empty.
    std::vector<uint64_t> centerStrands;
};

// Whether `op` is a Clump node that remembers clumping exactly these strands (the same object:
// its last output, or what the graph kept in its place after the affect blend); then fills the
// plan with a copy of what it remembers. Takes the node's memory lock; safe from any thread.
bool cachedClumpPlan(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                     ClumpPlan& plan);

} // namespace velloran
