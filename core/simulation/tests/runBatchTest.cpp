/*
 * Checks how guideBatches groups guides, and that runBatch gives a guide the same motion whatever
 * the size of its batch. A batch is a first guide and a count, and its guides are neighbours in
 * the list with equal point counts. The second test steps four guides together, then each alone in
 * a fresh solver, and compares the bits.
 */
#include "simulation/runBatch.h"

#include "simulation/StepColliders.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/tests/solverFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Running sum of the counts: {5, 5, 3} gives {0, 5, 10, 13}. There is one more entry than guides,
// so an empty list still gives {0}.
std::vector<uint64_t> offsetsOf(const std::vector<uint64_t>& pointCounts) {
    std::vector<uint64_t> offsets{0};
    for (const uint64_t n : pointCounts)
        offsets.push_back(offsets.back() + n);
    return offsets;
}

TEST(runBatch, BatchesTakeUpToFourGuidesOfOneLength) {
    struct Case {
        std::vector<uint64_t> pointCounts;
        std::vector<GuideBatch> batches;
    };
    // In the first case the fifth guide has the right length but the batch is already full, so it
    // starts another. The second case shows that guides with one point or none stay alone, even
    // next to one of equal length.
    const std::vector<Case> cases{
        {{5, 5, 5, 5, 5, 3}, {{0, 4}, {4, 1}, {5, 1}}},
        {{1, 1, 0, 2, 2}, {{0, 1}, {1, 1}, {2, 1}, {3, 2}}},
        {{2, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {{0, 1}, {1, 4}, {5, 4}, {9, 1}}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guideBatches(offsetsOf(c.pointCounts)), c.batches);
}

TEST(runBatch, AGuideMovesTheSameInABatchOfFourAsAlone) {
    SimSettings settings;
    // The full gravity acts on the guides, so they really move during the step.
    settings.groomedUnderGravity = false;
    std::vector<std::vector<Vec3f>> points;
    for (int g = 0; g < 4; ++g)
        points.push_back(simtest::arc({static_cast<float>(g), 0, 0}, 6, 0.2f, 0.1f + 0.1f * g));
    const auto guides = simtest::guidesThrough(points);
    GuideSolver together;
    together.start(settings, 24.0, 1, simtest::inputsOf(guides));
    GuideSolver::Impl& s = together.impl();
    // Taking the previous rest pose as the current one means that the head stands still in this
    // step.
    s.currentRest = s.previousRest;
    const StepConstants step = makeStepConstants(settings, 24.0, s.maxGuideLength, false, nullptr);
    runBatch(s, step, StepColliders{}, {0, 4}, 0.0f, 1.0f, 1.0 / 24.0, true);
    for (std::size_t g = 0; g < 4; ++g) {
        GuideSolver alone;
        // The solver is started on all four guides, not just one, so that guide g has the same
        // offsets in both solvers. It must be a new one each time, because runBatch changes the
        // state in place.
        alone.start(settings, 24.0, 1, simtest::inputsOf(guides));
        GuideSolver::Impl& a = alone.impl();
        a.currentRest = a.previousRest;
        runBatch(a, step, StepColliders{}, {g, 1}, 0.0f, 1.0f, 1.0 / 24.0, true);
        const std::size_t first = s.guideOffsets[g];
        EXPECT_TRUE(simtest::sameBits(&a.positions[first], &s.positions[first], 6 * sizeof(Vec3f)));
        // Without this the test would also pass if neither run moved the guide.
        EXPECT_NE(a.positions[first + 5], guides->guides[g].points[5]);
    }
}

} // namespace
} // namespace velloran
