#pragma once

#include "simulation/Quat.h"
#include "strands/Vec3f.h"

#include <cstddef>

namespace velloran {

struct SegmentParams;

// One guide of a rod-solve batch, every array indexed by its points 0 .. n - 1.
struct RodLane {
    // Predicted positions; points 1 .. n - 1 are corrected.
    Vec3f* positions = nullptr;
    // The groomed shape carried by the root at the substep's end.
    const Vec3f* targets = nullptr;
    // The orientation of the segment ending at each point; entries 1 .. n - 1 are corrected.
    Quat* frames = nullptr;
    // From the previous segment's frame (the root's for point 1) to each segment's frame.
    const Quat* restRotations = nullptr;
    Quat rootRotation;
    const SegmentParams* segments = nullptr;
    // Per pass, the share of the way to the target.
    const float* rootFactor = nullptr;
};

// The scratch of one thread's rod solves: grown to the longest guide, never shrunk.
struct RodWorkspace;

// The calling thread's workspace, made on its first use.
RodWorkspace& threadRodWorkspace();

// Makes each of the 1 to 4 guides (all of n >= 2 points) keep its segment lengths, its segments
// along their frames and the rest rotations between consecutive frames, with the root point and
// root rotation fixed: `iterations` passes of the guide's whole linearised constraint system
// (factorised once per call), each followed by the pull toward the targets. The guides are
// solved side by side in four lanes, so a guide's result does not depend on its batch.
void solveRods(std::size_t n, const RodLane* lanes, std::size_t count, int iterations,
               RodWorkspace& workspace);

} // namespace velloran
