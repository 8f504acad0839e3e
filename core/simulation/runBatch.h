#pragma once

#include "simulation/GuideSolver.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

struct GuideScratch;
struct RodLane;
struct StepColliders;
struct StepConstants;

// Consecutive guides simulated together: up to four of the same point count (two or more), or
// one guide of fewer than two points alone.
struct GuideBatch {
    std::size_t first = 0;
    std::size_t count = 0;

    bool operator==(const GuideBatch&) const = default;
};

// The batches of guides laid out by `guideOffsets` (guide count + 1 entries), in guide order.
std::vector<GuideBatch> guideBatches(const std::vector<uint64_t>& guideOffsets);

// What the rod solve takes of a predicted guide: its scratch, its frames and rest rotations in
// the state and its root pull per pass.
RodLane rodLaneOf(GuideSolver::Impl& state, GuideScratch& scratch);

// One substep of a batch, from fraction x0 to x1 of the step ending at `time` seconds: predicts
// its guides, solves the rods of those with two or more points side by side and finishes each.
void runBatch(GuideSolver::Impl& state, const StepConstants& step, const StepColliders& colliders,
              const GuideBatch& batch, float x0, float x1, double time, bool frameEnd);

} // namespace velloran
