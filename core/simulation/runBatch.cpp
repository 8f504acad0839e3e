/*
 * Groups neighbouring guides of equal point count and advances each group by a substep, so that
 * one rod solve handles up to four at once. runBatch predicts each guide into its own scratch,
 * solves the lanes that point into it and finishes the guides from the same scratch. The scratch
 * must therefore stay in place from prediction to finish.
 */
#include "simulation/runBatch.h"

#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/finishGuide.h"
#include "simulation/predictGuide.h"
#include "simulation/solveRods.h"

#include <array>

namespace velloran {

std::vector<GuideBatch> guideBatches(const std::vector<uint64_t>& guideOffsets) {
    std::vector<GuideBatch> batches;
    const std::size_t guideCount = guideOffsets.empty() ? 0 : guideOffsets.size() - 1;
    const auto pointsOf = [&](std::size_t j) { return guideOffsets[j + 1] - guideOffsets[j]; };
    // Point counts 5, 5, 5, 5, 5, 1, 1 give batches of 4, 1, 1 and 1 guides.
    for (std::size_t j = 0; j < guideCount;) {
        GuideBatch batch{j, 1};
        if (pointsOf(j) >= 2)
            while (batch.count < 4 && j + batch.count < guideCount &&
                   pointsOf(j + batch.count) == pointsOf(j))
                ++batch.count;
        batches.push_back(batch);
        j += batch.count;
    }
    return batches;
}

RodLane rodLaneOf(GuideSolver::Impl& s, GuideScratch& scratch) {
    const std::size_t first = scratch.firstPoint;
    RodLane lane;
    // The lane holds bare pointers, so the scratch and the state's arrays must not be resized
    // before the solve is over.
    lane.positions = scratch.predicted.data();
    lane.targets = scratch.targets.data();
    lane.frames = &s.pointFrames[first];
    lane.restRotations = &s.currentRest.restRotations[first];
    lane.rootRotation = scratch.endFrame.rotation;
    lane.segments = scratch.segments.data();
    lane.rootFactor =
        s.usePointParams ? &s.pointParams.rootFactor[first] : &s.profileRootFactor[first];
    return lane;
}

void runBatch(GuideSolver::Impl& s, const StepConstants& step, const StepColliders& colliders,
              const GuideBatch& batch, float x0, float x1, double time, bool frameEnd) {
    GuideScratch* scratch = threadGuideScratch();
    std::array<RodLane, 4> lanes;
    std::array<GuideScratch*, 4> solved{};
    std::size_t laneCount = 0;
    for (std::size_t b = 0; b < batch.count; ++b) {
        GuideScratch& guide = scratch[b];
        // A guide for which predictGuide returns false takes no lane and is not finished. The
        // others close up, so the filled lanes stay contiguous.
        if (!predictGuide(s, step, guide, batch.first + b, x0, x1, time, frameEnd))
            continue;
        lanes[laneCount] = rodLaneOf(s, guide);
        solved[laneCount++] = &guide;
    }
    if (laneCount == 0)
        return;
    // One point count is passed for all lanes, which is why a batch holds only guides of equal
    // count.
    solveRods(solved[0]->pointCount, lanes.data(), laneCount, s.settings.iterations,
              threadRodWorkspace());
    for (std::size_t l = 0; l < laneCount; ++l)
        finishGuide(s, step, colliders, *solved[l], frameEnd);
}

} // namespace velloran
