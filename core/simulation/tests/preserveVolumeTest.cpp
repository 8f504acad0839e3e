/*
 * Runs the preserveVolume phase on a freshly started solver and compares the positions and
 * velocities before and after. Pushed holds the solver together with the step constants, density
 * volume and displacement buffer that the phase works on. The tests cover the direction and limit
 * of the push, inputs that must change nothing, pinned points, and equal results at different
 * thread counts.
 */
#include "simulation/preserveVolume.h"

#include "operators/tests/operatorFixtures.h"
#include "simulation/SparseVolume.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/tests/solverFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

using simtest::guidesThrough;

constexpr float cellSize = 0.5f;

// Everything one call of the phase needs. A test may change state() between construction and
// run(), for instance to pin points.
struct Pushed {
    GuideSolver solver;
    StepConstants step;
    SparseVolume density;
    std::vector<Vec3f> displacements;

    Pushed(std::shared_ptr<const GuideSet> guides, float factor) {
        SimSettings settings;
        settings.volumeCellSize = cellSize;
        // The solver has to start before the constants are made, because they take its
        // maxGuideLength.
        solver.start(settings, 24.0, 1, simtest::inputsOf(guides));
        step = makeStepConstants(settings, 24.0, solver.impl().maxGuideLength, false, nullptr);
        // Overwrites the factor derived from the settings, so a test chooses the strength of the
        // push directly.
        step.volumeFactor = factor;
    }
    GuideSolver::Impl& state() { return solver.impl(); }
    void run() { preserveVolume(solver.impl(), step, density, displacements); }
};

// Two points in one cell, at 0.2 and 0.4 of it along x: each sees more of the other's weight on
// the lower node, so both move down the density toward +x.
TEST(preserveVolume, PushesPointsDownTheDensityWithinHalfACell) {
    Pushed p(guidesThrough({{{0, 0, 0}, {0.6f, 0.6f, 0.6f}}, {{3, 0, 0}, {0.7f, 0.6f, 0.6f}}}),
             1.0f);
    const std::vector<Vec3f> before = p.state().positions;
    p.run();
    const std::vector<Vec3f>& after = p.state().positions;
    // Positions are flat with two points per guide, so entries 0 and 2 are the roots, which the
    // push must not move.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_GT(after[1].x, before[1].x);
    EXPECT_GT(after[3].x, before[3].x);
    for (const std::size_t i : {1u, 3u}) {
        EXPECT_LE(length(after[i] - before[i]), cellSize * 0.5f + 1e-6f);
        // The push also enters the velocity as displacement over dt. Dividing by a small dt
        // magnifies rounding, hence the wider tolerance.
        simtest::expectNear(p.state().velocities[i], (after[i] - before[i]) / p.step.dt, 1e-3f);
    }
}

TEST(preserveVolume, LeavesPointsItMayNotPush) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::vector<Vec3f>> guides;
        float factor;
    };
    // In the NaN and far-out cases the first guide still holds two close points that would push
    // each other. Finding them unmoved shows that the whole phase is skipped, not just the bad
    // point. The far point is at 5e14, and 5e14 / 0.5 gives the 1e15 cells.
    const Case cases[] = {
        {"a lone point has no density around it", {{{0, 0, 0}, {5, 5, 5}}}, 1.0f},
        {"volume 0 skips the phase", {{{0, 0, 0}, {0.6f, 0.6f, 0.6f}, {0.7f, 0.6f, 0.6f}}}, 0.0f},
        {"a NaN coordinate skips the phase",
         {{{0, 0, 0}, {0.6f, 0.6f, 0.6f}, {0.7f, 0.6f, 0.6f}}, {{9, 9, 9}, {nan, 0, 0}}},
         1.0f},
        {"a point 1e15 cells out skips the phase",
         {{{0, 0, 0}, {0.6f, 0.6f, 0.6f}, {0.7f, 0.6f, 0.6f}}, {{9, 9, 9}, {5e14f, 0, 0}}},
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pushed p(guidesThrough(c.guides), c.factor);
        const std::vector<Vec3f> before = p.state().positions;
        p.run();
        // Compares bits because a NaN is not equal to itself, so == would fail on unchanged data.
        EXPECT_TRUE(simtest::sameBits(before.data(), p.state().positions.data(),
                                      before.size() * sizeof(Vec3f)));
    }
}

TEST(preserveVolume, PinnedPointsStayButCountInTheDensity) {
    Pushed p(guidesThrough({{{0, 0, 0}, {0.6f, 0.6f, 0.6f}}, {{3, 0, 0}, {0.7f, 0.6f, 0.6f}}}),
             1.0f);
    GuideSolver::Impl& s = p.state();
    s.usePointParams = true;
    // An inverse mass of 0 at entry 1 pins the tip of the first guide.
    s.pointParams.activeInverseMass = {1.0f, 0.0f, 1.0f, 1.0f};
    const std::vector<Vec3f> before = s.positions;
    p.run();
    EXPECT_EQ(s.positions[1], before[1]);
    // The free tip has no other neighbour, so it moves only if the pinned one still adds to the
    // density.
    EXPECT_GT(s.positions[3].x, before[3].x);
}

TEST(ConcurrentPreserveVolume, IsTheSameAtAnyThreadCount) {
    const auto guides = simtest::manyGuides();
    std::vector<Vec3f> results[2];
    std::vector<Vec3f> start;
    for (const std::size_t threads : {1u, 0u}) {
        optest::ThreadCountScope scope(threads);
        Pushed p(guides, 0.5f);
        start = p.state().positions;
        p.run();
        results[threads == 1 ? 0 : 1] = p.state().positions;
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    // Two runs that moved nothing would also agree, so this makes sure that the phase did some
    // work.
    EXPECT_NE(results[0], start);
    EXPECT_TRUE(
        simtest::sameBits(results[0].data(), results[1].data(), results[0].size() * sizeof(Vec3f)));
}

} // namespace
} // namespace velloran
